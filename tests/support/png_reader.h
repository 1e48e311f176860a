// Reads back an indexed PNG as written by the headless front end.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kaleidoscope::testing {

struct IndexedPng {
  int width = 0;
  int height = 0;
  int bit_depth = 0;  // 1, 2, 4 or 8
  int colour_type = 0;
  std::vector<uint8_t> pixels;       // one palette index per pixel, row-major
  std::vector<uint8_t> palette_rgb;  // three bytes per entry
};

std::optional<IndexedPng> ReadIndexedPng(const std::string& path);

}  // namespace kaleidoscope::testing
