#include "app/Services.h"

#include "platform/ClipboardMonitor.h"
#include "platform/GlobalKeys.h"
#include "platform/WindowSystem.h"
#include "recording/GstRecordingPipeline.h"

namespace {

std::unique_ptr<RecordingPipeline> pipelineOrDefault(std::unique_ptr<RecordingPipeline> pipeline)
{
    if (pipeline)
        return pipeline;
    // The screen is read the way the window system Qt runs on allows: X11 lets a client read
    // it, Wayland hands it out through the desktop portal.
    return std::make_unique<GstRecordingPipeline>(platform::runningWindowSystem() == platform::WindowSystem::Wayland
                                                      ? GstRecordingPipeline::ScreenSource::ScreenCast
                                                      : GstRecordingPipeline::ScreenSource::X11);
}

// The name the desktop lists a shortcut under: the title the settings show for it.
QString describeHotKey(quint32 id)
{
    for (ShortcutAction action : allShortcutActions)
        if (Shortcuts::hotKeyId(action) == id)
            return Shortcuts::title(action);
    return QString();
}

} // namespace

Services::Services(Options options)
    : store(options.libraryDirectory)
    , hotKeys(options.globalKeys ? platform::createGlobalKeys(describeHotKey) : nullptr)
    , recorder(pipelineOrDefault(std::move(options.recordingPipeline)), store)
{
    // Under Wayland, the compositor's clipboard as a clipboard manager sees it, where offered.
    pasteboard.watchWith(platform::createClipboardMonitor());
}

Services::Services()
    : Services(Options {})
{
}

Services::~Services() = default;
