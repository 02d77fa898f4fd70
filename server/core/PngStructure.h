#pragma once
// A fast, complete check of a PNG that fits in memory once inflated: every chunk's CRC, the
// header's fields, chunk order, the zlib stream (with its checksum) inflating to exactly the
// image's size, and every scanline's filter type. That is all a decoder needs to produce
// the pixels, at a fraction of a full decode's cost.

#include "PngCheck.h"

#include <optional>
#include <string_view>

namespace share {

enum class PngVerdict { Valid, Invalid, TooBigToInflate };

// Images whose inflated data exceeds this are left to the streaming decoder.
inline constexpr std::size_t kMaxInflatedBytes = 16 * 1024 * 1024;

PngVerdict checkPngStructure(std::string_view bytes, PngInfo* info);

}  // namespace share
