#pragma once
// PNG files made on the fly for tests and benchmarks, encoded with libpng.

#include <cstdint>
#include <string>

namespace sharetest {

// A width×height RGB image. noiseRows of its rows are random (they barely compress, which
// sets the file's size); the rest is a smooth gradient. seed varies the pixels.
std::string makePng(int width, int height, int noiseRows = 0, std::uint32_t seed = 1,
                    bool interlaced = false);

// A PNG of about targetBytes, with screen-like dimensions.
std::string makePngOfSize(std::size_t targetBytes, std::uint32_t seed = 1);

}  // namespace sharetest
