// Checks an exported PNG against the 640 x 480 PNG of the same run, both read
// with libpng, by the rule written out here on its own: the largest whole
// factor that fits at or above 640 x 480 (each screen pixel a square), below
// that the largest picture of 4:3 proportions that fits with each pixel the
// colour most of its block shows (equal colours voting together, ties to the
// lowest index), centred on index 0 with an odd margin's extra pixel right and
// below. The palette must be the screen's 16 entries.
//
//   export_check screen.png wallpaper-1920x1080.png   # exit 0, or 1 with the first difference
#include <algorithm>
#include <array>
#include <cstdio>

#include "support/png_reader.h"

int main(int argc, char** argv) {
  using kaleidoscope::testing::ReadIndexedPng;
  if (argc != 3) {
    std::fprintf(stderr, "usage: export_check SCREEN.png EXPORT.png\n");
    return 2;
  }
  const auto screen = ReadIndexedPng(argv[1]);
  const auto image = ReadIndexedPng(argv[2]);
  if (!screen || !image || screen->width != 640 || screen->height != 480) {
    std::fprintf(stderr, "export_check: cannot read both pictures, or the first is not 640x480\n");
    return 1;
  }
  if (image->palette_rgb != screen->palette_rgb || image->palette_rgb.size() != 48) {
    std::fprintf(stderr, "export_check: the palettes differ or are not 16 entries\n");
    return 1;
  }
  const int w = image->width, h = image->height;
  const int factor = std::min(w / 640, h / 480);
  int pw = 0, ph = 0;
  if (factor >= 1) {
    pw = 640 * factor;
    ph = 480 * factor;
  } else {
    pw = std::min(w, 640);
    ph = std::max(1, pw * 3 / 4);
    if (ph > h) {
      ph = h;
      pw = std::max(1, ph * 4 / 3);
    }
  }
  const int left = (w - pw) / 2, top = (h - ph) / 2;
  const auto& rgb = screen->palette_rgb;
  const auto same_colour = [&](int a, int b) {
    return std::equal(rgb.begin() + 3 * a, rgb.begin() + 3 * a + 3, rgb.begin() + 3 * b);
  };
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      int expected = 0;
      const int px = x - left, py = y - top;
      if (px >= 0 && px < pw && py >= 0 && py < ph) {
        if (factor >= 1) {
          expected = screen->pixels[static_cast<std::size_t>(py / factor * 640 + px / factor)];
        } else {
          std::array<int, 16> votes{};
          for (int sy = py * 480 / ph; sy < (py + 1) * 480 / ph; ++sy) {
            for (int sx = px * 640 / pw; sx < (px + 1) * 640 / pw; ++sx) {
              int a = screen->pixels[static_cast<std::size_t>(sy * 640 + sx)];
              for (int b = 0; b < a; ++b) {
                if (same_colour(a, b)) {
                  a = b;
                  break;
                }
              }
              ++votes[static_cast<std::size_t>(a)];
            }
          }
          expected = static_cast<int>(std::max_element(votes.begin(), votes.end()) - votes.begin());
        }
      }
      const int actual = image->pixels[static_cast<std::size_t>(y * w + x)];
      if (actual != expected) {
        std::fprintf(stderr, "export_check: %s (%d, %d) is %d, the rule gives %d\n", argv[2], x, y,
                     actual, expected);
        return 1;
      }
    }
  }
  return 0;
}
