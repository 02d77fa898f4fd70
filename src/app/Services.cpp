#include "app/Services.h"

#include "platform/GlobalKeys.h"
#include "recording/GstRecordingPipeline.h"

namespace {

std::unique_ptr<RecordingPipeline> pipelineOrDefault(std::unique_ptr<RecordingPipeline> pipeline)
{
    return pipeline ? std::move(pipeline) : std::make_unique<GstRecordingPipeline>();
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
