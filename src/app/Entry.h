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

// Demo mode: renders the program's windows into `folder` (relative to the working
// directory) and returns the exit status, always 0.
int runDemoMode(const QString &folder);
