// Where the 640 x 480 screen lies in an area of any size for each FitMode,
// exactly: the factor, the centred offset (fractional where the factor is
// not whole) and which pixel rule fills the area.
//
//   FitLayout cover = LayoutToFit(1920, 1080, FitMode::kCover);
//   // kSquares, scale 3: 1920 x 1440, its rows 180 to 1259 showing
//   FitLayout contain = LayoutToFit(1920, 1080, FitMode::kContain);
//   // kArea, factor 9/4: 1440 x 1080 at (240, 0), bars of 240 left and right
//   FitLayout small = LayoutToFit(200, 150, FitMode::kWhole);
//   // kMajority, 200 x 150 at (0, 0)
//
// The picture's centre is the area's centre, to a fraction of a pixel, except
// at a whole factor: there the overflow or the margin is whole pixels, the
// left and top part of it the half rounded toward zero, so that an odd pixel
// goes to the right and the bottom and every screen pixel stays a square of
// whole area pixels. kWhole takes the largest whole factor that fits; in an
// area smaller than the screen it takes the largest picture of whole pixels
// of about 4:3 that fits (639 x 479 keeps its whole width, a picture 1 pixel
// wide is 1 pixel high), centred likewise.
#pragma once

#include <cstdint>

#include "frontends/picture/fit_mode.h"
#include "frontends/picture/pixel_rect.h"

namespace kaleidoscope {

// How each area pixel gets its colour.
enum class FitSampling {
  kSquares,   // a whole factor: each screen pixel a square of area pixels
  kArea,      // a factor above 1, not whole: the mean of what lies under the pixel
  kMajority,  // a factor below 1: the attribute most of the pixels under it show
};

// One axis of the layout, counted in units of 1 / unit area pixel from the area's
// edge: the screen's pixel edge e (0 to its width or height) lies at origin + e * step.
// A factor f = step / unit; whole factors have unit 1.
struct FitAxis {
  int64_t unit = 1;
  int64_t origin = 0;
  int64_t step = 0;
  constexpr int64_t EdgeAt(int64_t screen_edge) const { return origin + screen_edge * step; }
  friend bool operator==(const FitAxis&, const FitAxis&) = default;
};

struct FitLayout {
  int width_px = 0;  // the area
  int height_px = 0;
  FitSampling sampling = FitSampling::kSquares;
  int scale = 0;  // with kSquares the whole factor, otherwise 0
  FitAxis x;
  FitAxis y;
  // The area pixels that show some of the screen; the rest of the area is bar.
  PixelRect picture;
  friend bool operator==(const FitLayout&, const FitLayout&) = default;
};

// The layout for an area of width_px x height_px; an empty area (a side 0 or less)
// gives an empty picture and nothing to paint. Never fails.
FitLayout LayoutToFit(int width_px, int height_px, FitMode mode);

// floor(a / b) and ceil(a / b) for b > 0, whatever a's sign.
constexpr int64_t FloorDiv(int64_t a, int64_t b) { return a / b - (a % b < 0 ? 1 : 0); }
constexpr int64_t CeilDiv(int64_t a, int64_t b) { return -FloorDiv(-a, b); }

}  // namespace kaleidoscope
