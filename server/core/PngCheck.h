#pragma once
// Decides whether bytes are a real PNG: signature, header and a full decode of every row.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace share {

struct PngInfo {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

// Largest side accepted; bounds the decoder's row buffer and the work per upload.
inline constexpr std::uint32_t kMaxPngSide = 32768;

// The image's size when the bytes decode as a PNG from signature to IEND, else nothing.
// Memory use is one row, whatever the image's size.
std::optional<PngInfo> checkPng(std::string_view bytes);

}  // namespace share
