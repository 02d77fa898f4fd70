#include "core/PngCheck.h"
#include "support/TestPng.h"

#include <gtest/gtest.h>

#include <zlib.h>

using share::checkPng;

namespace {

// Rewrites the CRC of the chunk that starts at `offset` (its length field) to match.
void fixCrc(std::string& png, std::size_t offset) {
  const std::uint32_t length = (std::uint8_t(png[offset]) << 24) |
                               (std::uint8_t(png[offset + 1]) << 16) |
                               (std::uint8_t(png[offset + 2]) << 8) | std::uint8_t(png[offset + 3]);
  const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(png.data() + offset + 4), length + 4);
  for (int i = 0; i < 4; ++i) png[offset + 8 + length + i] = char(crc >> (24 - 8 * i));
}

}  // namespace

TEST(PngCheck, AcceptsRealPngs) {
  const auto plain = checkPng(sharetest::makePng(64, 48, 10));
  ASSERT_TRUE(plain);
  EXPECT_EQ(plain->width, 64u);
  EXPECT_EQ(plain->height, 48u);
  EXPECT_TRUE(checkPng(sharetest::makePng(33, 17, 5, 2, /*interlaced=*/true)));
}

TEST(PngCheck, RefusesWhatDoesNotDecode) {
  const std::string good = sharetest::makePng(64, 48, 48);
  std::string badCrc = good;
  badCrc[good.size() / 2] ^= 0x5a;  // inside the image data: its CRC no longer matches
  std::string corruptData = sharetest::makePng(64, 48);  // compressible: the byte is a code
  corruptData[60] ^= 0x5a;  // inside the compressed stream, with the CRC made to match
  fixCrc(corruptData, 33);
  std::string hugeHeader = good;
  hugeHeader[16] = 0x7f;  // width 2^31-ish, CRC fixed: the header alone is a lie
  fixCrc(hugeHeader, 8);

  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"empty", ""},
      {"text", "hello, this is not an image"},
      {"jpeg", std::string("\xff\xd8\xff\xe0\x00\x10JFIF\x00", 11)},
      {"signature only", good.substr(0, 8)},
      {"truncated", good.substr(0, good.size() / 2)},
      {"no IEND", good.substr(0, good.size() - 12)},
      {"bad CRC", badCrc},
      {"corrupt image data", corruptData},
      {"absurd size in header", hugeHeader},
  };
  for (const auto& c : cases) EXPECT_FALSE(checkPng(c.bytes)) << c.what;
}
