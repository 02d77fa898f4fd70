#include "app/Services.h"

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

} // namespace

Services::Services(Options options)
    : store(options.libraryDirectory)
    , hotKeys(options.globalKeys ? platform::createGlobalKeys() : nullptr)
    , recorder(pipelineOrDefault(std::move(options.recordingPipeline)), store)
{
}

Services::Services()
    : Services(Options {})
{
}

Services::~Services() = default;
