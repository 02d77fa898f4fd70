#include "app/Entry.h"

#include "shots/Shots.h"

#include <QApplication>
#include <QDir>
#include <QStyle>
#include <QTemporaryDir>

std::optional<QString> renderShotsFolder(const QStringList &arguments)
{
    // Element 0 is the program itself.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        if (arguments[i] != QLatin1String("--render-shots"))
            continue;
        if (i + 1 < arguments.size())
            return arguments[i + 1];
        return std::nullopt;
    }
    return std::nullopt;
}

bool isProgramURL(const QString &argument)
{
    return argument.startsWith(QLatin1String("zivozodu:"), Qt::CaseInsensitive);
}

Command parseCommand(const QStringList &arguments)
{
    Command command;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString &argument = arguments[i];
        if (isProgramURL(argument)) {
            command.urls << argument;
            continue;
        }
        if (argument == QLatin1String("--help") || argument == QLatin1String("-h")) {
            command.help = true;
            continue;
        }
        if (!argument.startsWith(QLatin1String("--")))
            continue;
        if (argument == QLatin1String("--render-shots") || argument == QLatin1String("--scale"))
            continue;
        bool known = false;
        for (ShortcutAction action : allShortcutActions) {
            if (argument == Shortcuts::commandOption(action)) {
                command.actions << action;
                known = true;
                break;
            }
        }
        if (!known && !command.unknownOption)
            command.unknownOption = argument;
    }
    return command;
}

QString commandHelp()
{
    QString text = QStringLiteral("Uso: zivozodu [comando]\n"
                                  "Sem comando, inicia o programa ou, se ele já estiver aberto, abre a biblioteca.\n"
                                  "Comandos (executados pelo programa em execução):\n");
    const auto line = [](const QString &option, const QString &what) {
        return QStringLiteral("  %1%2\n").arg(option.leftJustified(18), what);
    };
    for (ShortcutAction action : allShortcutActions)
        text += line(Shortcuts::commandOption(action), Shortcuts::title(action));
    text += line(QStringLiteral("--help"), QStringLiteral("Mostra estes comandos"));
    return text;
}

QString unknownOptionMessage(const QString &option)
{
    return QStringLiteral("zivozodu: opção desconhecida: %1\n").arg(option) + commandHelp();
}

double renderShotsScale(const QStringList &arguments)
{
    const qsizetype at = arguments.indexOf(QStringLiteral("--scale"), 1);
    if (at < 0 || at + 1 >= arguments.size())
        return 1;
    bool ok = false;
    const double scale = arguments[at + 1].toDouble(&ok);
    return ok && scale >= 1 && scale <= 3 ? scale : 1;
}

int runDemoMode(int &argc, char **argv, const QString &folder, double scale)
{
    const QString target = QDir::current().absoluteFilePath(folder);
    // A home of its own for the run: the settings, library and log the views would read or
    // write are fresh ones that go with it, and no keyring is reachable (none may prompt).
    QTemporaryDir sandbox(QDir::temp().filePath(QStringLiteral("zivozodu-shots-XXXXXX")));
    for (const char *name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME"})
        qputenv(name, QDir(sandbox.path()).filePath(QString::fromLatin1(name)).toLocal8Bit());
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/zivozodu-demo");
    qputenv("QT_QPA_PLATFORM", "offscreen");

    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Zivozodu"));
    QApplication::setOrganizationName(QStringLiteral("Zivozodu"));
    QApplication::setStyle(QStringLiteral("Fusion"));
    QApplication::setPalette(QApplication::style()->standardPalette()); // the light look
    Shots::render(target, scale);
    return 0;
}
