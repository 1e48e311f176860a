/*
 * Maps each attribute to the lowest one of the same colour, then counts votes block by block over
 * the screen and writes each block's winner.
 */
#include "frontends/picture/majority_scale.h"

#include <array>

namespace kaleidoscope {

void ScaleDownByMajority(const Screen& screen, const Palette& palette, int width_px, int height_px,
                         std::vector<uint8_t>& attributes) {
  // A zero or negative size makes both 0, so the resize empties the vector instead of turning a
  // negative into a huge count.
  const int width = width_px > 0 && height_px > 0 ? width_px : 0;
  const int height = width > 0 ? height_px : 0;
  attributes.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  if (width == 0) return;
  // Attributes that show the same colour vote together, under the lowest of them.
  std::array<uint8_t, kAttributeCount> voter{};
  for (int a = 0; a < kAttributeCount; ++a) {
    voter[static_cast<std::size_t>(a)] = static_cast<uint8_t>(a);
    for (int b = 0; b < a; ++b) {
      if (palette[b] == palette[a]) {
        voter[static_cast<std::size_t>(a)] = static_cast<uint8_t>(b);
        break;
      }
    }
  }
  const uint8_t* screen_attributes = screen.attributes().data();
  std::array<int, kAttributeCount> votes{};
  for (int j = 0; j < height; ++j) {
    const int y0 = j * kScreenHeight_px / height;
    const int y1 = (j + 1) * kScreenHeight_px / height;
    for (int i = 0; i < width; ++i) {
      // Each block ends where the next begins, so no screen column is skipped or counted twice: at
      // width 200, column 3 covers 9 to 12 and column 4 covers 12 to 16.
      const int x0 = i * kScreenWidth_px / width;
      const int x1 = (i + 1) * kScreenWidth_px / width;
      votes.fill(0);
      for (int y = y0; y < y1; ++y) {
        const uint8_t* row = screen_attributes + y * kScreenWidth_px;
        // The mask keeps the table index at 15 or below.
        for (int x = x0; x < x1; ++x) ++votes[voter[row[x] & 0x0F]];
      }
      int winner = 0;
      for (int a = 1; a < kAttributeCount; ++a) {
        // Strictly greater, so a tie stays with the lower attribute.
        if (votes[static_cast<std::size_t>(a)] > votes[static_cast<std::size_t>(winner)])
          winner = a;
      }
      attributes[static_cast<std::size_t>(j * width + i)] = static_cast<uint8_t>(winner);
    }
  }
}

}  // namespace kaleidoscope
