#pragma once

#include "settings/Shortcut.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The first "--render-shots" with an argument after it selects the demo mode and names its
// folder; as the last argument it is ignored and the program starts normally.
std::optional<QString> renderShotsFolder(const QStringList &arguments);

// Whether an argument is a URL of the program's own scheme ("zivozodu:", any case).
bool isProgramURL(const QString &argument);

// What a start of the program asks for. A later start hands its arguments to the running
// instance, which reads them with the same parser.
struct Command {
    // The shortcut actions named by their options ("--capture-region", ...), in order.
    QList<ShortcutAction> actions;
    // The links of the program's own scheme, in order.
    QStringList urls;
    // "--help" or "-h": the commands are printed and nothing runs.
    bool help = false;
    // The first option starting with "--" that the program does not know, if any: it is
    // reported and nothing runs.
    std::optional<QString> unknownOption;
};

// Reads the command line (element 0 is the program itself). Arguments that are neither
// options nor links are ignored, as are the demo mode's "--render-shots" and "--scale".
Command parseCommand(const QStringList &arguments);

// The commands, one a line, as "--help" prints them.
QString commandHelp();
// The one-line complaint about an unknown option, followed by the commands.
QString unknownOptionMessage(const QString &option);

// The pixels per point of the demo pictures: the number after "--scale" (1 to 3), else 1.
double renderShotsScale(const QStringList &arguments);

// Demo mode: renders the program's windows into `folder` (relative to the working
// directory) at `scale` pixels per point and returns the exit status, always 0. It needs no
// display, and never reads or writes the user's settings, library, log or keyring.
int runDemoMode(int &argc, char **argv, const QString &folder, double scale);
