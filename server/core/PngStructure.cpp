/*
 * Walks a PNG chunk by chunk, checking each chunk's length, CRC and place in the order, and
 * collects the IDAT data. It then computes the exact size of the inflated scanlines from the
 * header. When that size is within kMaxInflatedBytes, it inflates the whole stream at once with
 * libdeflate and checks every row's filter byte. Larger images get TooBigToInflate so the
 * streaming decoder can take them instead.
 */
#include "PngStructure.h"

#include <libdeflate.h>

#include <memory>
#include <string>
#include <vector>

namespace share {
namespace {

// PNG stores lengths, sizes and CRCs as big-endian 32-bit values.
std::uint32_t be32(const unsigned char* p) {
  return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}

// Samples per pixel by colour type; a palette image (3) stores one index per pixel.
int channels(int colorType) {
  switch (colorType) {
    case 0: return 1;
    case 2: return 3;
    case 3: return 1;
    case 4: return 2;
    case 6: return 4;
    default: return 0;
  }
}

// Bit depths the PNG standard allows for each colour type.
bool validDepth(int colorType, int depth) {
  switch (colorType) {
    case 0: return depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16;
    case 3: return depth == 1 || depth == 2 || depth == 4 || depth == 8;
    case 2: case 4: case 6: return depth == 8 || depth == 16;
    default: return false;
  }
}

struct Pass {
  std::uint64_t width, height;
};

// The sub-images stored one after the other: the whole image, or Adam7's seven passes.
std::vector<Pass> passes(std::uint64_t w, std::uint64_t h, bool interlaced) {
  // Adam7 pass i covers columns x0 + k·dx and rows y0 + k·dy, so its width is ceil((w − x0) / dx).
  // For a 1×1 image only the first pass has pixels; empty passes store no rows and are dropped.
  if (!interlaced) return {{w, h}};
  static constexpr int x0[] = {0, 4, 0, 2, 0, 1, 0}, y0[] = {0, 0, 4, 0, 2, 0, 1};
  static constexpr int dx[] = {8, 8, 4, 4, 2, 2, 1}, dy[] = {8, 8, 8, 4, 4, 2, 2};
  std::vector<Pass> out;
  for (int i = 0; i < 7; ++i) {
    const std::uint64_t pw = w > std::uint64_t(x0[i]) ? (w - x0[i] + dx[i] - 1) / dx[i] : 0;
    const std::uint64_t ph = h > std::uint64_t(y0[i]) ? (h - y0[i] + dy[i] - 1) / dy[i] : 0;
    if (pw && ph) out.push_back({pw, ph});
  }
  return out;
}

// Frees the decompressor on every return path; d is null when allocation failed, which the caller
// checks.
struct Decompressor {
  libdeflate_decompressor* d = libdeflate_alloc_decompressor();
  ~Decompressor() { libdeflate_free_decompressor(d); }
};

}  // namespace

PngVerdict checkPngStructure(std::string_view bytes, PngInfo* info) {
  static constexpr unsigned char kSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
  if (bytes.size() < 8 || !std::equal(kSignature, kSignature + 8, data)) return PngVerdict::Invalid;

  std::uint32_t width = 0, height = 0;
  int depth = 0, colorType = -1;
  bool interlaced = false, havePalette = false, idatDone = false, end = false;
  std::string idat;
  std::size_t pos = 8;
  for (bool first = true; !end; first = false) {
    // Every chunk needs 12 bytes for length, type and CRC; pos never passes the end, so the
    // subtraction cannot wrap.
    if (bytes.size() - pos < 12) return PngVerdict::Invalid;
    const std::uint32_t length = be32(data + pos);
    // PNG caps chunk lengths at 2^31 − 1; the second test makes sure the body and its CRC fit in
    // what is left.
    if (length > 0x7fffffffu || bytes.size() - pos - 12 < length) return PngVerdict::Invalid;
    const std::string_view type = bytes.substr(pos + 4, 4);
    const unsigned char* body = data + pos + 8;
    // The CRC covers the type and the body, not the length.
    if (libdeflate_crc32(0, data + pos + 4, length + 4) != be32(body + length))
      return PngVerdict::Invalid;
    // IHDR must come first and only first, so a second IHDR is also refused.
    if (first != (type == "IHDR")) return PngVerdict::Invalid;
    // Once any other chunk follows IDAT data, a later IDAT is refused.
    if (type != "IDAT" && !idat.empty()) idatDone = true;

    if (type == "IHDR") {
      if (length != 13) return PngVerdict::Invalid;
      width = be32(body);
      height = be32(body + 4);
      depth = body[8];
      colorType = body[9];
      // Bytes 10 to 12 are the compression method, filter method (both 0) and interlace method (0
      // or 1).
      if (width == 0 || height == 0 || width > kMaxPngSide || height > kMaxPngSide ||
          !validDepth(colorType, depth) || body[10] != 0 || body[11] != 0 || body[12] > 1)
        return PngVerdict::Invalid;
      interlaced = body[12] == 1;
    } else if (type == "PLTE") {
      // A palette comes before the image data and holds 1 to 256 three-byte entries.
      if (!idat.empty() || length == 0 || length % 3 != 0 || length > 768)
        return PngVerdict::Invalid;
      havePalette = true;
    } else if (type == "IDAT") {
      if (idatDone) return PngVerdict::Invalid;  // image data must be consecutive
      idat.append(reinterpret_cast<const char*>(body), length);
    } else if (type == "IEND") {
      end = true;
    } else if (type[0] >= 'A' && type[0] <= 'Z') {
      return PngVerdict::Invalid;  // an unknown critical chunk cannot be decoded
    }
    // Bytes after IEND are never read.
    pos += 12 + length;
  }
  if (idat.empty() || (colorType == 3 && !havePalette)) return PngVerdict::Invalid;

  const std::uint64_t bitsPerPixel = std::uint64_t(channels(colorType)) * depth;
  const std::vector<Pass> layout = passes(width, height, interlaced);
  std::uint64_t inflated = 0;
  // Each row is one filter byte plus its packed pixels: a 100×10 8-bit RGB image has 24 bits per
  // pixel, so 10 × (1 + 300) = 3010 bytes.
  for (const Pass& p : layout) inflated += p.height * (1 + (p.width * bitsPerPixel + 7) / 8);
  if (inflated > kMaxInflatedBytes) return PngVerdict::TooBigToInflate;

  std::unique_ptr<unsigned char[]> pixels(new unsigned char[inflated]);
  Decompressor inflater;
  std::size_t produced = 0;
  // The buffer is exactly the expected size, so a stream that would produce more fails inside
  // libdeflate and one that produces less fails the count.
  if (!inflater.d ||
      libdeflate_zlib_decompress(inflater.d, idat.data(), idat.size(), pixels.get(), inflated,
                                 &produced) != LIBDEFLATE_SUCCESS ||
      produced != inflated)
    return PngVerdict::Invalid;

  // Filter types run from 0 to 4; the first byte of every row is checked.
  std::uint64_t offset = 0;
  for (const Pass& p : layout) {
    const std::uint64_t rowBytes = (p.width * bitsPerPixel + 7) / 8;
    for (std::uint64_t y = 0; y < p.height; ++y, offset += 1 + rowBytes)
      if (pixels[offset] > 4) return PngVerdict::Invalid;
  }
  // info is written only for a Valid verdict.
  info->width = width;
  info->height = height;
  return PngVerdict::Valid;
}

}  // namespace share
