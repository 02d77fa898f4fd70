#pragma once

#include <QTemporaryDir>
#include <QTest>

#include <cstdlib>

// Points HOME and the XDG folders at a fresh temporary folder before anything reads them,
// and pins the time zone (UTC-3, with no daylight saving) so that local times are known.
class TestEnvironment
{
public:
    TestEnvironment()
    {
        const QString root = m_root.path();
        setenv("HOME", qPrintable(root), 1);
        setenv("XDG_DATA_HOME", qPrintable(root + "/.local/share"), 1);
        setenv("XDG_CONFIG_HOME", qPrintable(root + "/.config"), 1);
        setenv("XDG_STATE_HOME", qPrintable(root + "/.local/state"), 1);
        setenv("XDG_CACHE_HOME", qPrintable(root + "/.cache"), 1);
        setenv("TZ", "<-03>3", 1);
        setenv("QT_QPA_PLATFORM", "offscreen", 0); // display tests choose their own
        tzset();
    }
    QString home() const { return m_root.path(); }

private:
    QTemporaryDir m_root;
};

#define ZIVOZODU_TEST_MAIN(TestObject, Application)                                                \
    int main(int argc, char *argv[])                                                               \
    {                                                                                              \
        TestEnvironment environment;                                                               \
        Application app(argc, argv);                                                               \
        TestObject test;                                                                           \
        QTEST_SET_MAIN_SOURCE_PATH                                                                 \
        return QTest::qExec(&test, argc, argv);                                                    \
    }
