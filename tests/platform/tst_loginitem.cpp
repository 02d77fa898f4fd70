/*
 * Tests LoginItem, which writes and removes a desktop autostart entry for a program. Enabling
 * writes an entry whose Exec line holds the quoted program path, and disabling deletes it.
 * setEnabled returns nothing on success and a message on failure, and isEnabled reads the entry
 * back.
 */
#include "TestMain.h"

#include "platform/LoginItem.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>


// The autostart entry in a temporary configuration folder (TestMain points XDG_CONFIG_HOME
// there).
class LoginItemTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_bin;
    QString m_program;

private slots:
    void initTestCase()
    {
        // The name has spaces and non-ASCII letters, which checks that the Exec line quotes the
        // path and writes it as UTF-8.
        m_program = m_bin.filePath(QStringLiteral("zivozodu com espaço"));
        QFile program(m_program);
        QVERIFY(program.open(QIODevice::WriteOnly));
        program.write("#!/bin/sh\n");
        program.close();
        QVERIFY(program.setPermissions(program.permissions() | QFile::ExeOwner));
    }

    void switchesOnAndOff()
    {
        const LoginItem item(m_program);
        QVERIFY(!item.isEnabled());
        QCOMPARE(item.setEnabled(true), std::nullopt);
        QVERIFY(item.isEnabled());
        QFile entry(item.entryPath());
        QVERIFY(entry.open(QIODevice::ReadOnly));
        QVERIFY(entry.readAll().contains("Exec=\"" + m_program.toUtf8() + "\"\n"));
        entry.close();
        QCOMPARE(item.setEnabled(false), std::nullopt);
        QVERIFY(!item.isEnabled());
        QVERIFY(!QFile::exists(item.entryPath()));
        QCOMPARE(item.setEnabled(false), std::nullopt); // already off
    }

    // An entry the user switched off in the desktop's own settings counts as off.
    void entrySwitchedOffElsewhere()
    {
        const LoginItem item(m_program);
        QCOMPARE(item.setEnabled(true), std::nullopt);
        QFile entry(item.entryPath());
        QVERIFY(entry.open(QIODevice::Append));
        entry.write("Hidden=true\n");
        entry.close();
        QVERIFY(!item.isEnabled());
        QCOMPARE(item.setEnabled(false), std::nullopt);
    }

    void failuresAreDescribed()
    {
        // A program that does not exist cannot be enabled, and it never reads as enabled.
        QVERIFY(LoginItem(m_bin.filePath(QStringLiteral("ausente"))).setEnabled(true).has_value());
        QVERIFY(!LoginItem(m_bin.filePath(QStringLiteral("ausente"))).isEnabled());

        // A file where the autostart folder should be: nothing can be written under it.
        const LoginItem item(m_program);
        const QString folder = QFileInfo(item.entryPath()).path();
        // The folder is removed first so that a plain file can take its path.
        QDir(folder).removeRecursively();
        QFile blocker(folder);
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        const std::optional<QString> failure = item.setEnabled(true);
        // The blocker is removed before the checks, because a failing QVERIFY returns at once and
        // would leave a file where the autostart folder belongs.
        QVERIFY(blocker.remove());
        QVERIFY(failure && !failure->isEmpty());
        QVERIFY(!item.isEnabled());
    }
};

ZIVOZODU_TEST_MAIN(LoginItemTest, QCoreApplication)
#include "tst_loginitem.moc"
