// Checks an exported PNG against the 640 x 480 PNG of the same run, both read
// with libpng, by the fitting rule written out apart in exact fractions
// (tests/support/fit_reference.h): every pixel's colour, the bars attribute
// 0's. The export must be indexed exactly where every pixel is one of the 16
// colours, with the screen's palette. With --centre the export is a picture
// that keeps the 16 colours (a GIF's frame, read back as a PNG): each pixel the
// colour under its centre, or the majority below a factor of 1. With --live
// the picture is what a window, a screensaver or a page showed, read back in
// any PNG form: its bars are black. Exit 0, or 1 with the first difference.
//
//   export_check screen.png wallpaper-1920x1080.png cover
//   export_check --centre screen.png gif-frame.png contain
//   export_check --live screen.png window-shot.png contain
#include <png.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>

#include "support/fit_reference.h"
#include "support/png_reader.h"

int main(int argc, char** argv) {
  using namespace kaleidoscope::testing;
  const std::string_view kind = argc > 1 ? argv[1] : "";
  const bool centre = kind == "--centre";
  const bool live = kind == "--live";
  const int flags = centre || live ? 1 : 0;
  if (argc != 4 + flags) {
    std::fprintf(stderr, "usage: export_check [--centre | --live] SCREEN.png EXPORT.png MODE\n");
    return 2;
  }
  const char* const* args = argv + 1 + flags;
  const std::string_view mode = args[2];
  const auto screen = ReadIndexedPng(args[0]);
  const auto image = ReadIndexedPng(args[1]);
  if (!screen || !image || screen->width != 640 || screen->height != 480 ||
      screen->colour_type != PNG_COLOR_TYPE_PALETTE || screen->palette_rgb.size() != 48) {
    std::fprintf(stderr,
                 "export_check: cannot read both pictures, or the first is not the "
                 "640x480 screen in 16 colours\n");
    return 1;
  }
  if (mode != "cover" && mode != "contain" && mode != "whole") {
    std::fprintf(stderr, "export_check: no mode '%s'\n", args[2]);
    return 2;
  }
  ReferencePalette colours{};
  for (std::size_t a = 0; a < 16; ++a) {
    std::copy_n(screen->palette_rgb.begin() + static_cast<std::ptrdiff_t>(3 * a), 3,
                colours[a].begin());
  }
  const int w = image->width, h = image->height;
  std::vector<uint8_t> expected;
  if (centre) {
    for (const int a : CentreReference(screen->pixels, colours, w, h, mode)) {
      expected.insert(expected.end(), colours[static_cast<std::size_t>(a)].begin(),
                      colours[static_cast<std::size_t>(a)].end());
    }
  } else {
    expected = FitReference(screen->pixels, colours, w, h, mode,
                            live ? ReferenceColour{0, 0, 0} : colours[0]);
  }
  bool all_palette = true;
  for (std::size_t i = 0; i < expected.size() && all_palette; i += 3) {
    const ReferenceColour c{expected[i], expected[i + 1], expected[i + 2]};
    all_palette = std::find(colours.begin(), colours.end(), c) != colours.end();
  }
  const bool indexed = image->colour_type == PNG_COLOR_TYPE_PALETTE;
  if (!centre && !live && indexed != all_palette) {
    std::fprintf(stderr, "export_check: %s is %s, but %s pixel is one of the 16 colours\n", args[1],
                 indexed ? "indexed" : "not indexed", all_palette ? "every" : "not every");
    return 1;
  }
  if (indexed && !centre && !live && image->palette_rgb != screen->palette_rgb) {
    std::fprintf(stderr, "export_check: the palettes differ\n");
    return 1;
  }
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const std::size_t i =
          static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x);
      const uint8_t* actual =
          indexed ? &image->palette_rgb[3 * image->pixels[i]] : &image->pixels[3 * i];
      if (!std::equal(actual, actual + 3, expected.begin() + static_cast<std::ptrdiff_t>(3 * i))) {
        std::fprintf(
            stderr, "export_check: %s (%d, %d) is #%02x%02x%02x, the %s rule gives #%02x%02x%02x\n",
            args[1], x, y, actual[0], actual[1], actual[2], args[2], expected[3 * i],
            expected[3 * i + 1], expected[3 * i + 2]);
        return 1;
      }
    }
  }
  return 0;
}
