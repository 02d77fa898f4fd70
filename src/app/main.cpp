#include "app/AppDelegate.h"
#include "app/Entry.h"
#include "app/InstanceChannel.h"
#include "app/Services.h"
#include "platform/DisplayCheck.h"
#include "platform/WindowSystem.h"

#include <QApplication>

#include <cstdio>
#include <cstring>

int main(int argc, char *argv[])
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);

    if (const std::optional<QString> folder = renderShotsFolder(arguments))
        return runDemoMode(argc, argv, *folder, renderShotsScale(arguments));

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
    if (platform == "xcb") {
        QString reason;
        if (!platform::x11DisplayReachable(&reason)) {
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
        const QStringList urls = programURLs(handed);
        if (urls.isEmpty())
            delegate.showHistory(); // the launcher clicked again
        else
            delegate.openURLs(urls);
    });
    instance.listen();
    delegate.applicationDidFinishLaunching();
    if (const QStringList urls = programURLs(arguments.mid(1)); !urls.isEmpty())
        delegate.openURLs(urls);
    return application.exec();
}
