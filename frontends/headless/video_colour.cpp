/*
 * Computes luma and both colour differences in floating point and rounds only at the end, so that
 * rounding errors do not add up.
 */
#include "frontends/headless/video_colour.h"

#include <cmath>

namespace kaleidoscope {

namespace {

constexpr double kRed = 0.299;  // the luma weights
constexpr double kBlue = 0.114;
constexpr double kGreen = 1 - kRed - kBlue;

uint8_t Code(double value) { return static_cast<uint8_t>(std::lround(value)); }

}  // namespace

YCbCr LimitedRangeBt601(Rgb24 colour) {
  const double r = colour.red / 255.0;
  const double g = colour.green / 255.0;
  const double b = colour.blue / 255.0;
  const double luma = kRed * r + kGreen * g + kBlue * b;
  // Each difference spans -0.5 to 0.5, scaled to 224 codes around 128.
  const double cb = (b - luma) / (2 * (1 - kBlue));
  // Pure red has luma 0.299, so this is 0.701 / 1.402 = 0.5 and its code 128 + 112 = 240.
  const double cr = (r - luma) / (2 * (1 - kRed));
  return {Code(16 + 219 * luma), Code(128 + 224 * cb), Code(128 + 224 * cr)};
}

}  // namespace kaleidoscope
