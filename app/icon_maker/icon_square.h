// The square picture an icon is made of, cut from the screen and made
// smaller in steps.
//
//   SquareImage square = CropSquare(screen, palette, 276, 160, 256);
//   SquareImage icon = ReduceInSteps(square, 48);   // 256 -> 128 -> 64 -> 48
//
// Each step averages the area of the source that an output pixel covers, so
// no step more than halves the side and every source pixel counts; where the
// target is larger, the same averaging enlarges, sharply when the side is a
// whole multiple. The arithmetic is in integers, so icons are the same on
// every machine.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/frontend/palette.h"
#include "platform/frontend/screen.h"

namespace kaleidoscope {

// A square of side_px x side_px pixels, three bytes (red, green, blue) each, row-major.
struct SquareImage {
  int side_px = 0;
  std::vector<uint8_t> rgb;

  friend bool operator==(const SquareImage&, const SquareImage&) = default;
};

// The side_px square whose centre is the pixel (centre_x, centre_y), or for an even side
// the pixel right of and below the square's middle, in the palette's colours. Unchecked:
// the square must lie on the screen.
SquareImage CropSquare(const Screen& screen, const Palette& palette, int centre_x, int centre_y,
                       int side_px);

// `source` at side_px (at least 1): each output pixel the rounded mean of the source area
// it covers, weighted by how much of each source pixel lies in it.
SquareImage Resample(const SquareImage& source, int side_px);

// `source` reduced to side_px by halving the side while it is more than twice side_px,
// then resampled once more; a larger side_px is one enlarging resample.
SquareImage ReduceInSteps(const SquareImage& source, int side_px);

}  // namespace kaleidoscope
