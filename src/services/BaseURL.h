#pragma once

#include <QString>

// A server's base URL as the settings hold it, trimmed of every leading and trailing "/" and
// space, so that a path appended to it has exactly one "/" before it.
QString trimmedBaseURL(const QString &url);
