/*
 * Encodes test PNGs in memory with libpng. The write callback appends each chunk to a string, and
 * rows of random bytes or a seed-shifted gradient decide how well the file compresses.
 */
#include "TestPng.h"

#include <png.h>

#include <random>
#include <stdexcept>
#include <vector>

namespace sharetest {
namespace {

void append(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<std::string*>(png_get_io_ptr(png));
  out->append(reinterpret_cast<const char*>(data), length);
}

void noFlush(png_structp) {}

}  // namespace

std::string makePng(int width, int height, int noiseRows, std::uint32_t seed, bool interlaced) {
  std::string out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // libpng reports errors by longjmp back here, where the structs are freed and an exception
  // thrown.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    throw std::runtime_error("png encode failed");
  }
  png_set_write_fn(png, &out, append, noFlush);
  png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_RGB,
               interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  std::mt19937 random(seed);
  std::vector<png_byte> row(std::size_t(width) * 3);
  // With interlacing, libpng wants every row once per pass, so all rows are written once for each
  // pass it reports.
  const int passes = interlaced ? png_set_interlace_handling(png) : 1;
  for (int pass = 0; pass < passes; ++pass) {
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width * 3; ++x)
        row[std::size_t(x)] = y < noiseRows ? png_byte(random())
                                            : png_byte((x + y + int(seed)) & 0xff);
      png_write_row(png, row.data());
    }
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

std::string makePngOfSize(std::size_t targetBytes, std::uint32_t seed) {
  const int width = 1280, height = 800;
  // A noisy row costs about width*3 bytes; the gradient rows cost almost nothing.
  const int rows = std::min(height, int(targetBytes / (width * 3)));
  // For example, 400000 bytes gives 400000 / 3840 = 104 noisy rows, and any target from 3072000
  // bytes up is capped at all 800.
  return makePng(width, height, rows, seed);
}

}  // namespace sharetest
