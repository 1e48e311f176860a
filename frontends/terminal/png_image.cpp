#include "frontends/terminal/png_image.h"

#include <new>

namespace kaleidoscope {

namespace {

// zlib's fastest. The exports' level 6 halves the noon wallpaper's picture at
// scale 1 (29 KB to 15 KB sent) and cuts it by a third at scale 2, but
// takes 1.9 and 3 times as long to present (0.68 to 1.3 ms, 3.0 to 9.2 ms).
constexpr int kCompressionLevel = 1;

}  // namespace

bool ScreenPngEncoder::Encode(const Screen& screen, const Palette& palette, int scale,
                              std::vector<uint8_t>& png) {
  png.clear();
  const auto colours = EightBitColours(palette);
  MemorySink sink(png);
  const PngResult result = encoder_.WriteIndexed({.indices = screen.attributes(),
                                                  .width_px = kScreenWidth_px,
                                                  .height_px = kScreenHeight_px,
                                                  .scale = scale,
                                                  .palette = colours},
                                                 kCompressionLevel, sink);
  if (result == PngResult::kWritten) return true;
  png.clear();
  // As every allocation that fails, outside libpng's frames.
  if (result == PngResult::kOutOfMemory) throw std::bad_alloc();
  return false;
}

}  // namespace kaleidoscope
