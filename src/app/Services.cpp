#include "app/Services.h"

#include "platform/GlobalKeys.h"
#include "recording/GstRecordingPipeline.h"

namespace {

std::unique_ptr<RecordingPipeline> pipelineOrDefault(std::unique_ptr<RecordingPipeline> pipeline)
{
    return pipeline ? std::move(pipeline) : std::make_unique<GstRecordingPipeline>();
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
}

Services::Services()
    : Services(Options {})
{
}

Services::~Services() = default;
