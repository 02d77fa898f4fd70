#pragma once

#include <QCoroTask>
#include <QObject>
#include <QRect>
#include <QString>

// What to record: a rectangle of the X root window in pixels (under Wayland, the output the
// desktop shares), into an MP4 file.
struct PipelineConfig {
    QRect pixelRect;
    QString filePath;
    bool systemAudio = false;
    bool microphone = false;
    int frameRate = 60; // frames per second at most
};

// The capture-and-encode engine behind the recorder. Lives on the GUI thread; its signals
// arrive there.
class RecordingPipeline : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // Starts capturing; resumes once frames flow. Returns an empty text on success, else the
    // engine's description of why it could not start.
    virtual QCoro::Task<QString> start(PipelineConfig config) = 0;
    // Ends the capture: the file is completed and finished() follows.
    virtual void stop() = 0;
    // Releases everything the last recording held.
    virtual void reset() = 0;
    // Whether the sound server offers an input (a microphone, not a monitor of an output).
    virtual bool hasMicrophone() = 0;
    // Whether the last start failed because the desktop (or the user) would not give the
    // screen, rather than for a fault of the engine.
    virtual bool screenRefused() const { return false; }

signals:
    void finished();                      // the file is complete
    void outputFailed(const QString &message); // writing the file failed
    void streamStopped();                 // the capture ended on its own
};
