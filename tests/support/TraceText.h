#pragma once

#include "services/Trace.h"

#include <QFile>
#include <QString>

// Everything the program's trace holds so far, once the writer has caught up.
inline QString traceText()
{
    Trace::flush();
    QFile file(Trace::filePath());
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Whether one of the last trace lines ends with `message` (after its "File:line " prefix).
inline bool logged(const QString &message)
{
    Trace::flush();
    const QStringList lines = Trace::tail(60).split(u'\n');
    for (const QString &line : lines)
        if (line.endsWith(u' ' + message))
            return true;
    return false;
}
