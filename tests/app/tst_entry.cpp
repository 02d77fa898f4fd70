/*
 * Checks the program's command-line handling. renderShotsFolder finds the folder that follows the
 * first --render-shots, parseCommand turns the arguments into a Command (actions, links, help
 * flag, first unknown option), and commandHelp lists every action. Each data-driven slot gets its
 * rows from its _data twin through QFETCH. The last cases start the built binary as a separate
 * process and check its exit code and its output: for an unknown option, for demo mode, and with
 * no usable display.
 */
#include "TestMain.h"

#include "app/Entry.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

// Lets Command serve as a QTest column type, which addColumn<Command> and QFETCH need.
Q_DECLARE_METATYPE(Command)

class EntryTest : public QObject
{
    Q_OBJECT

private slots:
    void argumentScan_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("folder"); // null: normal mode
        // A row expecting no folder must use QString(), not "". argumentScan compares has_value()
        // with !isNull(), and an empty but non-null string counts as a folder.
        QTest::newRow("no arguments") << QStringList {"zivozodu"} << QString();
        QTest::newRow("folder after the flag") << QStringList {"zivozodu", "--render-shots", "out"} << "out";
        // Nothing follows the flag, so there is no folder and the program stays in normal mode.
        QTest::newRow("flag last") << QStringList {"zivozodu", "--render-shots"} << QString();
        // Only the argument after the first flag counts: here "a", while "b" is ignored.
        QTest::newRow("first occurrence counts")
            << QStringList {"zivozodu", "x", "--render-shots", "a", "--render-shots", "b"} << "a";
        QTest::newRow("case-sensitive") << QStringList {"zivozodu", "--Render-Shots", "out"} << QString();
        // The first element is always skipped as the program path, so a flag at index 0 is never
        // seen.
        QTest::newRow("program path is not an argument") << QStringList {"--render-shots", "out"} << QString();
        // The argument after the flag is taken as given, even when it reads as the flag itself.
        QTest::newRow("flag as the folder") << QStringList {"zivozodu", "--render-shots", "--render-shots"}
                                            << "--render-shots";
    }
    void argumentScan()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, folder);
        const std::optional<QString> found = renderShotsFolder(arguments);
        QCOMPARE(found.has_value(), !folder.isNull());
        // Dereferencing an empty optional is undefined, so the value is compared only when one was
        // found.
        if (found)
            QCOMPARE(*found, folder);
    }

    void commandLine_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<Command>("expected");
        // Builds a Command where only actions is set and every other field keeps its default.
        const auto actions = [](QList<ShortcutAction> list) {
            Command command;
            command.actions = list;
            return command;
        };
        const auto unknown = [](const QString &option) {
            Command command;
            command.unknownOption = option;
            return command;
        };
        Command help;
        help.help = true;
        Command link;
        // URLs are kept in the order and case they were given. The scheme match ignores case, as
        // the second URL shows.
        link.urls = QStringList {"zivozodu://auth?key=k", "ZIVOZODU:x"};

        QTest::newRow("bare start") << QStringList {"zivozodu"} << Command();
        // Plain words and single-dash arguments other than -h give a default Command rather than
        // an unknown option.
        QTest::newRow("plain words are ignored") << QStringList {"zivozodu", "foto.png", "-x"} << Command();
        QTest::newRow("region") << QStringList {"zivozodu", "--capture-region"} << actions({ShortcutAction::region});
        QTest::newRow("full") << QStringList {"zivozodu", "--capture-full"} << actions({ShortcutAction::full});
        QTest::newRow("ocr") << QStringList {"zivozodu", "--ocr"} << actions({ShortcutAction::ocr});
        QTest::newRow("describe") << QStringList {"zivozodu", "--describe"} << actions({ShortcutAction::describe});
        QTest::newRow("record") << QStringList {"zivozodu", "--record"} << actions({ShortcutAction::record});
        QTest::newRow("library") << QStringList {"zivozodu", "--library"} << actions({ShortcutAction::history});
        QTest::newRow("several, in order") << QStringList {"zivozodu", "--library", "--capture-full"}
                                           << actions({ShortcutAction::history, ShortcutAction::full});
        QTest::newRow("links in order, any case")
            << QStringList {"zivozodu", "zivozodu://auth?key=k", "ZIVOZODU:x"} << link;
        Command linkAndAction = link;
        linkAndAction.actions = {ShortcutAction::ocr};
        // An option between two links neither splits nor reorders the URL list.
        QTest::newRow("link and action")
            << QStringList {"zivozodu", "zivozodu://auth?key=k", "--ocr", "ZIVOZODU:x"} << linkAndAction;
        QTest::newRow("help") << QStringList {"zivozodu", "--help"} << help;
        QTest::newRow("short help") << QStringList {"zivozodu", "-h"} << help;
        QTest::newRow("unknown") << QStringList {"zivozodu", "--capture"} << unknown("--capture");
        QTest::newRow("options are case-sensitive") << QStringList {"zivozodu", "--OCR"} << unknown("--OCR");
        QTest::newRow("single-dash form is not an option") << QStringList {"zivozodu", "-ocr"} << Command();
        Command unknownBeside = unknown("--nope");
        unknownBeside.actions = {ShortcutAction::region};
        // Only the first unknown option is recorded. Known actions before it are still parsed.
        QTest::newRow("the first unknown is named")
            << QStringList {"zivozodu", "--capture-region", "--nope", "--other"} << unknownBeside;
        // Demo options are accepted without being reported, and "2" is treated as a plain word.
        QTest::newRow("demo options are known") << QStringList {"zivozodu", "--scale", "2", "--render-shots"}
                                                << Command();
        QTest::newRow("program path is not an argument") << QStringList {"--ocr"} << Command();
    }
    void commandLine()
    {
        QFETCH(QStringList, arguments);
        QFETCH(Command, expected);
        const Command parsed = parseCommand(arguments);
        // Fields are compared one by one, so a failure names the field that differs.
        QCOMPARE(parsed.actions, expected.actions);
        QCOMPARE(parsed.urls, expected.urls);
        QCOMPARE(parsed.help, expected.help);
        QCOMPARE(parsed.unknownOption, expected.unknownOption);
    }

    // The help lists every action's option beside the title the settings show for it.
    void helpNamesEveryCommand()
    {
        // For option "--ocr", a matching line could read "  --ocr   <title>": it starts with the
        // option and a space after trimming, and it ends with the action's title.
        const QStringList lines = commandHelp().split('\n');
        for (ShortcutAction action : allShortcutActions) {
            const QString option = Shortcuts::commandOption(action);
            const auto line = std::find_if(lines.begin(), lines.end(), [&](const QString &l) {
                return l.trimmed().startsWith(option + ' ');
            });
            QVERIFY2(line != lines.end(), qPrintable(option));
            QVERIFY2(line->endsWith(Shortcuts::title(action)), qPrintable(*line));
            // The option must also parse back to exactly that one action.
            QCOMPARE(parseCommand({"zivozodu", option}).actions, QList<ShortcutAction> {action});
        }
    }

    // An unknown option is answered by the later start alone: a message, the commands and a
    // failure status, whether or not an instance runs.
    void unknownOptionFailsWithTheCommands()
    {
        QProcess program;
        program.start(QStringLiteral(ZIVOZODU_BINARY), {"--capture-everything"});
        QVERIFY(program.waitForFinished(30000));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        // An unknown option gives a normal exit with status 2. The first stderr line names the
        // option, the rest lists the commands, and stdout stays empty.
        QCOMPARE(program.exitCode(), 2);
        const QString error = QString::fromLocal8Bit(program.readAllStandardError());
        QCOMPARE(error.section('\n', 0, 0), QStringLiteral("zivozodu: opção desconhecida: --capture-everything"));
        QVERIFY2(error.contains("--capture-region"), qPrintable(error));
        QVERIFY(program.readAllStandardOutput().isEmpty());
    }

    void demoModeMakesTheFolderAndExitsZero()
    {
        QTemporaryDir work;
        QProcess program;
        program.setWorkingDirectory(work.path());
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove("DISPLAY"); // the demo mode needs no display
        program.setProcessEnvironment(environment);
        // Mirrors the "first occurrence counts" row: only "shots/a" is made, relative to the
        // working directory set above, and "b" is never created.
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
        // "unset" removes DISPLAY. "unreachable" sets it to a display the program is expected to
        // fail to reach.
        QTest::newRow("unset") << QString();
        QTest::newRow("unreachable") << ":987";
    }
    void withoutADisplayItSaysSoAndFails()
    {
        QFETCH(QString, display);
        QProcess program;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Both are removed so that only the display DISPLAY names is left to try, and the error is
        // expected to mention X11.
        environment.remove("QT_QPA_PLATFORM");
        environment.remove("WAYLAND_DISPLAY");
        if (display.isNull())
            environment.remove("DISPLAY");
        else
            environment.insert("DISPLAY", display);
        program.setProcessEnvironment(environment);
        // --render-shots with no folder leaves the program in normal mode (see the "flag last"
        // row), which needs a display.
        program.start(QStringLiteral(ZIVOZODU_BINARY), {"--render-shots"});
        QVERIFY(program.waitForFinished(30000));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QVERIFY(program.exitCode() != 0);
        const QString error = QString::fromLocal8Bit(program.readAllStandardError());
        // A single newline means the failure is reported as one line.
        QCOMPARE(error.count('\n'), 1);
        QVERIFY2(error.contains("X11"), qPrintable(error));
    }
};

// Only a core application is needed, since the binary runs in its own process.
ZIVOZODU_TEST_MAIN(EntryTest, QCoreApplication)
#include "tst_entry.moc"
