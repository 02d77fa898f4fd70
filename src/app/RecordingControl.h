#pragma once

#include <QCoroTask>
#include <QObject>

class Recorder;
class Sounds;
class Toast;
struct RecorderFailure;

// Recording from the menu and the hot key: starts a recording of the screen under the
// pointer or stops the one under way, and tells the user how each ended. GUI thread only.
class RecordingControl : public QObject
{
    Q_OBJECT

public:
    RecordingControl(Recorder &recorder, Toast &toast, Sounds &sounds, QObject *parent = nullptr);

    void toggleRecording();

private:
    QCoro::Task<> toggle();
    void filed(double duration);
    void failed(const RecorderFailure &failure);

    Recorder &m_recorder;
    Toast &m_toast;
    Sounds &m_sounds;
};
