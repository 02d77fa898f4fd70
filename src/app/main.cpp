#include "app/AppDelegate.h"
#include "app/Entry.h"
#include "app/Services.h"
#include "platform/DisplayCheck.h"

#include <QApplication>

#include <cstdio>

int main(int argc, char *argv[])
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);

    if (const std::optional<QString> folder = renderShotsFolder(arguments))
        return runDemoMode(*folder);

    // X11 first: Qt would otherwise pick Wayland where both are offered.
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (platform.isEmpty() || platform == "xcb") {
        qputenv("QT_QPA_PLATFORM", "xcb");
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
    delegate.applicationDidFinishLaunching();
    return application.exec();
}
