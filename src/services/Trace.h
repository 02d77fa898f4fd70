#pragma once

#include <QString>

#include <source_location>

// The program's diagnostic log: one line per event in $XDG_STATE_HOME/Zivozodu/zivozodu.log,
// a copy of each entry in the system log. Callable from any thread; file output happens on
// one writer thread, in call order.
namespace Trace {

// Logs `message` for the call site (the caller's own file and line by default).
void log(const QString &message, std::source_location where = std::source_location::current());
void log(const QString &message, const char *file, long line);

// The last `n` lines of the log file, or "(log vazio)" when it cannot be read as UTF-8.
QString tail(qsizetype n);

// Location of the current log file; its folder is created on first use.
QString filePath();

// Blocks until every line logged before the call has been written (tests, exit).
void flush();

// "AppDelegate" for ".../app/AppDelegate.cpp": last path component without its extension.
QString fileLabel(const char *file);

} // namespace Trace

// Logs with the call site's file and line.
#define TRACE(message) ::Trace::log((message), __FILE__, __LINE__)
