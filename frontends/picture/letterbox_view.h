// Where the 640 x 480 screen goes in a window of any size: centred, at the
// largest whole factor that fits, so every screen pixel is a square of window
// pixels; in a window smaller than the screen, the largest 4:3 picture that fits.
//
//   ViewRect view = LetterboxView(1600, 1000);   // 1280 x 960 at (160, 20), scale 2
//   ViewRect small = LetterboxView(200, 150);    // 200 x 150 at (0, 0), scale 0
#pragma once

namespace kaleidoscope {

struct ViewRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  // Window pixels per screen pixel; 0 when the picture is smaller than the screen.
  int scale = 0;
  friend bool operator==(const ViewRect&, const ViewRect&) = default;
};

// Empty (all 0) for an empty window; never fails.
ViewRect LetterboxView(int window_width_px, int window_height_px);

}  // namespace kaleidoscope
