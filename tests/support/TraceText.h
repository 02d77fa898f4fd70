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
