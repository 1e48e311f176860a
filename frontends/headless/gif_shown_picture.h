// What a GIF shows after its last frame, and the next frame's pixels made
// from it: inside the changed rectangle, every pixel that shows the colour
// it already shows becomes the frame's transparent index, so that the frame
// leaves it in place.
//
//   GifShownPicture shown;
//   shown.Start(pixels, width_px);   // the first frame, whole
//   const GifFramePixels frame = shown.Next(pixels, rect);
//   Compress(frame.first_pixel, frame.stride, rect, frame.transparent_index);
//
// Frames are left in place under the next one, so a transparent pixel shows
// what the frames before it left there, which is the picture's pixel: the
// animation shows the same pictures, and runs of a single index compress to
// a few codes. The transparent index is one that no changed pixel of the frame
// uses (a tile's rectangle seldom holds all 16 colours), so the colour table
// stays at 16 entries and the codes at 4 bits; a frame whose changed pixels use
// every index is written as it is.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "frontends/picture/pixel_rect.h"

namespace kaleidoscope {

// giflib's NO_TRANSPARENT_COLOR: every index is a colour.
inline constexpr int kNoTransparentIndex = -1;

struct GifFramePixels {
  uint8_t* first_pixel = nullptr;  // the rectangle's first row; valid until the next call
  std::ptrdiff_t stride = 0;       // from one row to the next
  int transparent_index = kNoTransparentIndex;
};

class GifShownPicture {
 public:
  // The first frame shows `pixels` (rows of width_px attributes 0-15) whole.
  // Throws std::bad_alloc when memory runs out.
  void Start(std::span<const uint8_t> pixels, int width_px);

  // The pixels of a frame that makes `pixels` (of the size given to Start) shown,
  // where nothing outside `rect` differs from what is shown. Throws std::bad_alloc
  // when memory runs out.
  GifFramePixels Next(std::span<const uint8_t> pixels, const PixelRect& rect);

 private:
  std::vector<uint8_t> shown_;
  std::vector<uint8_t> frame_;  // the last frame's rectangle, row after row
  int width_px_ = 0;
};

}  // namespace kaleidoscope
