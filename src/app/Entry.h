#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The first "--render-shots" with an argument after it selects the demo mode and names its
// folder; as the last argument it is ignored and the program starts normally.
std::optional<QString> renderShotsFolder(const QStringList &arguments);

// Whether an argument is a URL of the program's own scheme ("zivozodu:", any case).
bool isProgramURL(const QString &argument);
// The arguments that are URLs of the program's own scheme, in order, as given.
QStringList programURLs(const QStringList &arguments);

// The pixels per point of the demo pictures: the number after "--scale" (1 to 3), else 1.
double renderShotsScale(const QStringList &arguments);

// Demo mode: renders the program's windows into `folder` (relative to the working
// directory) at `scale` pixels per point and returns the exit status, always 0. It needs no
// display, and never reads or writes the user's settings, library, log or keyring.
int runDemoMode(int &argc, char **argv, const QString &folder, double scale);
