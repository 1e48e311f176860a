// The screen as an indexed-colour PNG in memory, for the terminals that take
// PNG pictures: 4 bits per pixel, the attributes' colours at 8 bits per
// channel, each screen pixel a scale x scale square (nearest neighbour).
//
//   ScreenPngEncoder encoder;
//   std::vector<uint8_t> png;
//   if (!encoder.Encode(screen, palette, 2, png)) return;   // a 1280 x 960 picture
//
// A terminal decodes the picture at every presentation, so the encoder trades
// size for speed: zlib's fastest level, which still packs a wallpaper's long
// runs tightly.
#pragma once

#include <cstdint>
#include <vector>

#include "frontends/png/png_encoder.h"
#include "platform/frontend/palette.h"
#include "platform/frontend/screen.h"

namespace kaleidoscope {

class ScreenPngEncoder {
 public:
  // Replaces `png` with the picture at `scale` (1 or more). False, with `png` empty, if
  // libpng fails otherwise than for memory; throws std::bad_alloc when memory runs out,
  // as every allocation does.
  bool Encode(const Screen& screen, const Palette& palette, int scale, std::vector<uint8_t>& png);

 private:
  PngEncoder encoder_;  // keeps its row between pictures
};

}  // namespace kaleidoscope
