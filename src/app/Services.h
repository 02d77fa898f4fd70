#pragma once

#include "ai/OCR.h"
#include "library/Store.h"
#include "recording/Recorder.h"
#include "services/HotKeys.h"
#include "services/Pasteboard.h"
#include "services/Sounds.h"
#include "services/ui/Toast.h"
#include "settings/Shortcut.h"
#include "share/ShareConfig.h"

#include <QString>

#include <memory>
#include <optional>

// The composition root's services: every long-lived service of the program, built once, in
// this order, and destroyed in the reverse order when the program ends (the recorder before
// the store it files into, the recognition threads before the process's exit). Made after the
// application object. main() makes the real set; tests make one on a library folder of their
// own.
struct Services {
    struct Options {
        // The library's folder; none is the user's ($XDG_DATA_HOME/Zivozodu).
        std::optional<QString> libraryDirectory;
        // The recorder's engine; none is the GStreamer one.
        std::unique_ptr<RecordingPipeline> recordingPipeline;
        // Whether to take global keys from the window system (off: every registration fails
        // as on a system without one, and nothing is grabbed).
        bool globalKeys = true;
    };

    Services();
    explicit Services(Options options);
    ~Services();
    Services(const Services &) = delete;
    Services &operator=(const Services &) = delete;

    Store store;
    Pasteboard pasteboard;
    Toast toast;
    Sounds sounds;
    HotKeys hotKeys;
    OCR ocr;
    ShortcutSettings shortcuts;
    ShareConfigChanges shareConfig;
    Recorder recorder;
};
