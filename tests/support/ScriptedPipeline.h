#pragma once

#include "recording/RecordingPipeline.h"

#include <QFile>

#include <optional>

// A recording engine that does what a test tells it: it can write a file or not, and the
// test emits its reports (the end, a failure of its own) or none at all.
class ScriptedPipeline : public RecordingPipeline
{
public:
    bool writesFile = true;
    QString path;
    std::optional<PipelineConfig> config; // what the last start asked for

    QCoro::Task<QString> start(PipelineConfig requested) override
    {
        config = requested;
        // A start before the last recording was released cuts that recording short, as the
        // real engine would.
        if (stops > resets)
            cutShort = true;
        path = requested.filePath;
        if (writesFile) {
            QFile file(path);
            file.open(QIODevice::WriteOnly);
            file.write("not really a video");
        }
        co_return QString();
    }
    void stop() override { ++stops; }
    void reset() override { ++resets; }
    bool hasMicrophone() override { return true; }

    int stops = 0;
    int resets = 0;
    bool cutShort = false;
};
