// Where the 640 x 480 screen goes in an exported picture of any size.
//
//   ExportLayout layout = LayoutForExport(1920, 1080);
//   // scale 2: a 1280 x 960 picture at (320, 60), attribute 0 around it
//   ExportLayout small = LayoutForExport(320, 200);
//   // scale 0: reduced by the majority rule to 266 x 200, at (27, 0)
//
// At or above 640 x 480 the screen is enlarged by the largest whole factor
// that fits, each screen pixel a square of pixels, so nothing is blurred or
// distorted: the window's letterbox (frontends/picture/letterbox_view.h).
// Below that it is reduced to the largest size of its proportions that fits,
// at least one pixel (frontends/picture/majority_vote.h says how each pixel is
// chosen).
// Either way the picture is centred; an odd margin puts the extra pixel on
// the right and at the bottom.
#pragma once

namespace kaleidoscope {

inline constexpr int kLargestExport_px = 16384;

struct ExportLayout {
  int width_px = 0;  // the whole exported image
  int height_px = 0;
  int scale = 1;             // exported pixels per screen pixel; 0 when the screen is reduced
  int picture_width_px = 0;  // the screen's part of it
  int picture_height_px = 0;
  int left_px = 0;  // the picture's top-left corner
  int top_px = 0;
  friend bool operator==(const ExportLayout&, const ExportLayout&) = default;
};

// The layout for an image of width_px x height_px, each from 1 to kLargestExport_px.
ExportLayout LayoutForExport(int width_px, int height_px);

}  // namespace kaleidoscope
