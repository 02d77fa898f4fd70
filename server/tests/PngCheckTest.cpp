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
  EXPECT_TRUE(checkPng(sharetest::makePng(1, 1)));
  EXPECT_TRUE(checkPng(sharetest::makePng(3, 2, 0, 3, /*interlaced=*/true))) << "empty passes";
}

// Past the in-memory limit the image is decoded row by row instead; the verdicts agree.
TEST(PngCheck, ChecksImagesTooLargeToInflateAtOnce) {
  const std::string big = sharetest::makePng(2400, 2400);  // 17 MB of pixels
  EXPECT_TRUE(checkPng(big));
  EXPECT_FALSE(checkPng(big.substr(0, big.size() - 100)));
}

TEST(PngCheck, RefusesWhatDoesNotDecode) {
  const std::string good = sharetest::makePng(64, 48, 48);
  std::string badCrc = good;
  badCrc[good.size() / 2] ^= 0x5a;  // inside the image data: its CRC no longer matches
  std::string corruptData = sharetest::makePng(64, 48);  // compressible: the byte is a code
  corruptData[60] ^= 0x5a;  // inside the compressed stream, with the CRC made to match
  fixCrc(corruptData, 33);
  std::string badFilter = sharetest::makePng(8, 8);  // re-made below with filter type 9
  {
    // Inflate, set the first row's filter byte to 9, deflate again, and rebuild the IDAT.
    const std::uint32_t len = (std::uint8_t(badFilter[33]) << 24) | (std::uint8_t(badFilter[34]) << 16) |
                              (std::uint8_t(badFilter[35]) << 8) | std::uint8_t(badFilter[36]);
    std::string raw(8 * (1 + 8 * 3), '\0');
    uLongf rawLen = raw.size();
    ASSERT_EQ(uncompress(reinterpret_cast<Bytef*>(raw.data()), &rawLen,
                         reinterpret_cast<const Bytef*>(badFilter.data() + 41), len), Z_OK);
    raw[0] = 9;
    std::string packed(compressBound(raw.size()), '\0');
    uLongf packedLen = packed.size();
    compress(reinterpret_cast<Bytef*>(packed.data()), &packedLen,
             reinterpret_cast<const Bytef*>(raw.data()), raw.size());
    packed.resize(packedLen);
    std::string idat(8, '\0');
    for (int i = 0; i < 4; ++i) idat[i] = char(packedLen >> (24 - 8 * i));
    idat.replace(4, 4, "IDAT");
    idat += packed + std::string(4, '\0');
    badFilter = badFilter.substr(0, 33) + idat + badFilter.substr(33 + 12 + len);
    fixCrc(badFilter, 33);
  }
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
      {"unknown filter type", badFilter},
  };
  for (const auto& c : cases) EXPECT_FALSE(checkPng(c.bytes)) << c.what;
}
