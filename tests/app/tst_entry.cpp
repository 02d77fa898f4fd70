#include "TestMain.h"

#include "app/Entry.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

class EntryTest : public QObject
{
    Q_OBJECT

private slots:
    void argumentScan_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("folder"); // null: normal mode
        QTest::newRow("no arguments") << QStringList {"zivozodu"} << QString();
        QTest::newRow("folder after the flag") << QStringList {"zivozodu", "--render-shots", "out"} << "out";
        QTest::newRow("flag last") << QStringList {"zivozodu", "--render-shots"} << QString();
        QTest::newRow("first occurrence counts")
            << QStringList {"zivozodu", "x", "--render-shots", "a", "--render-shots", "b"} << "a";
        QTest::newRow("case-sensitive") << QStringList {"zivozodu", "--Render-Shots", "out"} << QString();
        QTest::newRow("program path is not an argument") << QStringList {"--render-shots", "out"} << QString();
        QTest::newRow("flag as the folder") << QStringList {"zivozodu", "--render-shots", "--render-shots"}
                                            << "--render-shots";
    }
    void argumentScan()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, folder);
        const std::optional<QString> found = renderShotsFolder(arguments);
        QCOMPARE(found.has_value(), !folder.isNull());
        if (found)
            QCOMPARE(*found, folder);
    }

    void demoModeMakesTheFolderAndExitsZero()
    {
        QTemporaryDir work;
        QProcess program;
        program.setWorkingDirectory(work.path());
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove("DISPLAY"); // the demo mode needs no display
        program.setProcessEnvironment(environment);
        program.start(QStringLiteral(ZIVOZODU_BINARY), {"x", "--render-shots", "shots/a", "--render-shots", "b"});
        QVERIFY(program.waitForFinished(30000));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);
        QVERIFY(QFileInfo(work.path() + "/shots/a").isDir());
        QVERIFY(!QFileInfo(work.path() + "/b").exists());
    }

    void withoutADisplayItSaysSoAndFails_data()
    {
        QTest::addColumn<QString>("display");
        QTest::newRow("unset") << QString();
        QTest::newRow("unreachable") << ":987";
    }
    void withoutADisplayItSaysSoAndFails()
    {
        QFETCH(QString, display);
        QProcess program;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove("QT_QPA_PLATFORM");
        environment.remove("WAYLAND_DISPLAY");
        if (display.isNull())
            environment.remove("DISPLAY");
        else
            environment.insert("DISPLAY", display);
        program.setProcessEnvironment(environment);
        program.start(QStringLiteral(ZIVOZODU_BINARY), {"--render-shots"});
        QVERIFY(program.waitForFinished(30000));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QVERIFY(program.exitCode() != 0);
        const QString error = QString::fromLocal8Bit(program.readAllStandardError());
        QCOMPARE(error.count('\n'), 1);
        QVERIFY2(error.contains("X11"), qPrintable(error));
    }
};

ZIVOZODU_TEST_MAIN(EntryTest, QCoreApplication)
#include "tst_entry.moc"
