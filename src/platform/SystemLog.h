#pragma once

#include <string_view>

namespace platform {

// Copies one trace entry into the system log at info level, tagged with the program's
// subsystem ("com.ridoziz.zivozodu") and category ("trace"). Never fails and never blocks
// for long: with no log daemon the entry is dropped.
void writeSystemLog(std::string_view fileLabel, long line, std::string_view message);

} // namespace platform
