#pragma once

#include <gst/gst.h>

#include <mutex>

// GStreamer is initialised once, by whichever of its users comes first.
inline void ensureGstreamer()
{
    static std::once_flag once;
    std::call_once(once, [] { gst_init(nullptr, nullptr); });
}
