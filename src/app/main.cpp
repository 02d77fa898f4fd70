#include "app/AppDelegate.h"
#include "app/Entry.h"
#include "app/InstanceChannel.h"
#include "app/Services.h"
#include "platform/DisplayCheck.h"
#include "platform/WindowSystem.h"
#include "services/Trace.h"

#include <QApplication>

#include <cstdio>
#include <cstring>

namespace {

// The links first, then the actions in the order given.
void runCommand(AppDelegate &delegate, const Command &command)
{
    if (!command.urls.isEmpty())
        delegate.openURLs(command.urls);
    for (ShortcutAction action : command.actions) {
        TRACE(QStringLiteral("comando: %1").arg(Shortcuts::commandOption(action)));
        delegate.runShortcutAction(action);
    }
}

} // namespace

int main(int argc, char *argv[])
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);

    if (const std::optional<QString> folder = renderShotsFolder(arguments))
        return runDemoMode(argc, argv, *folder, renderShotsScale(arguments));

    // A command the program does not know, or a request for the commands, is answered here:
    // the running instance never hears of it.
    const Command command = parseCommand(arguments);
    if (command.unknownOption) {
        std::fputs(unknownOptionMessage(*command.unknownOption).toLocal8Bit().constData(), stderr);
        return 2;
    }
    if (command.help) {
        std::fputs(commandHelp().toLocal8Bit().constData(), stdout);
        return 0;
    }

    // An authentication link carries a key: it leaves the process list as soon as it is read.
    for (int i = 1; i < argc; ++i)
        if (isProgramURL(arguments[i]))
            std::memset(argv[i], 0, std::strlen(argv[i]));

    // One instance per user: a later start hands its arguments to the running one.
    if (InstanceChannel::handOver(arguments.mid(1)))
        return 0;

    // The session's own window system: under Wayland, Qt's Wayland platform and the portal
    // backends; elsewhere X11, which Qt would not pick by itself where XWayland also runs.
    QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (platform.isEmpty()) {
        platform = platform::qtPlatformFor(platform::sessionWindowSystem());
        qputenv("QT_QPA_PLATFORM", platform);
    }
    if (platform == "xcb" || platform == "wayland") {
        QString reason;
        const bool reachable = platform == "xcb" ? platform::x11DisplayReachable(&reason)
                                                 : platform::waylandDisplayReachable(&reason);
        if (!reachable) {
            std::fprintf(stderr, "%s\n", reason.toLocal8Bit().constData());
            return 1;
        }
    }

    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Zivozodu"));
    QApplication::setOrganizationName(QStringLiteral("Zivozodu"));
    QApplication::setQuitOnLastWindowClosed(false); // a tray program: windows come and go

    // The composition root: every service once, then the hub that wires them. Both end, in
    // the reverse order, before the application object does.
    Services services;
    AppDelegate delegate(services);
    InstanceChannel instance;
    QObject::connect(&instance, &InstanceChannel::received, &delegate, [&delegate](const QStringList &handed) {
        const Command handedCommand = parseCommand(QStringList {QString()} + handed);
        if (handedCommand.unknownOption || handedCommand.help)
            return; // answered by the later start itself
        if (handedCommand.actions.isEmpty() && handedCommand.urls.isEmpty())
            delegate.showHistory(); // the launcher clicked again
        else
            runCommand(delegate, handedCommand);
    });
    instance.listen();
    delegate.applicationDidFinishLaunching();
    // Queued: the command runs once the program is up, as it would in a running instance.
    QMetaObject::invokeMethod(&delegate, [&delegate, command] { runCommand(delegate, command); },
                              Qt::QueuedConnection);
    return application.exec();
}
