#include "PngCheck.h"

#include "PngStructure.h"

#include <png.h>

#include <csetjmp>
#include <cstring>
#include <vector>

namespace share {
namespace {

struct Reader {
  std::string_view bytes;
  std::size_t offset = 0;
};

void readFromMemory(png_structp png, png_bytep out, png_size_t length) {
  auto* reader = static_cast<Reader*>(png_get_io_ptr(png));
  if (reader->bytes.size() - reader->offset < length) png_error(png, "truncated");
  std::memcpy(out, reader->bytes.data() + reader->offset, length);
  reader->offset += length;
}

// Refusing a file is an answer to the client, not a diagnostic for the server's log.
void quietWarning(png_structp, png_const_charp) {}
[[noreturn]] void quietError(png_structp png, png_const_charp) { png_longjmp(png, 1); }

// Decodes inside libpng's setjmp frame; no C++ object with a destructor lives across it.
bool decode(png_structp png, png_infop info, Reader* reader, PngInfo* out,
            std::vector<png_byte>* row) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_read_fn(png, reader, readFromMemory);
  png_set_user_limits(png, kMaxPngSide, kMaxPngSide);
  png_set_chunk_malloc_max(png, 8 * 1024 * 1024);
  png_read_info(png, info);
  out->width = png_get_image_width(png, info);
  out->height = png_get_image_height(png, info);
  const int passes = png_set_interlace_handling(png);
  png_read_update_info(png, info);
  row->resize(png_get_rowbytes(png, info));
  for (int pass = 0; pass < passes; ++pass)
    for (png_uint_32 y = 0; y < out->height; ++y) png_read_row(png, row->data(), nullptr);
  png_read_end(png, nullptr);
  return true;
}

}  // namespace

std::optional<PngInfo> checkPng(std::string_view bytes) {
  PngInfo fast;
  switch (checkPngStructure(bytes, &fast)) {
    case PngVerdict::Valid: return fast;
    case PngVerdict::Invalid: return std::nullopt;
    case PngVerdict::TooBigToInflate: break;  // decode it row by row below
  }
  if (bytes.size() < 8 || png_sig_cmp(reinterpret_cast<png_const_bytep>(bytes.data()), 0, 8))
    return std::nullopt;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, quietError, quietWarning);
  if (!png) return std::nullopt;
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    return std::nullopt;
  }
  // A corrupt ancillary chunk is as much a sign of a damaged file as a corrupt image chunk.
  png_set_crc_action(png, PNG_CRC_ERROR_QUIT, PNG_CRC_ERROR_QUIT);
  Reader reader{bytes};
  PngInfo result;
  std::vector<png_byte> row;
  const bool ok = decode(png, info, &reader, &result, &row);
  png_destroy_read_struct(&png, &info, nullptr);
  if (!ok) return std::nullopt;
  return result;
}

}  // namespace share
