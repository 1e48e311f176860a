// Reads back a PNG as the program writes them (indexed or RGB), from a file or
// from memory, without transforming its samples but for indices below 8 bits,
// which come one to a byte.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kaleidoscope::testing {

struct IndexedPng {
  int width = 0;
  int height = 0;
  int bit_depth = 0;
  int colour_type = 0;
  std::vector<uint8_t> pixels;  // row-major: a palette index (of 1 to 8 bits), or red, green, blue
  std::vector<uint8_t> palette_rgb;  // three bytes per entry
};

// Nothing if the file or the bytes are not a PNG that libpng reads.
std::optional<IndexedPng> ReadIndexedPng(const std::string& path);
std::optional<IndexedPng> ReadIndexedPng(const std::vector<uint8_t>& bytes);

}  // namespace kaleidoscope::testing
