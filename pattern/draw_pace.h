// How fast a wallpaper is drawn: its 21 tiles spread over a draw time on the
// program's clock, so that a machine that draws in milliseconds still shows a
// new wallpaper sweep in tile by tile instead of flashing many in a row.
//
//   DrawPace pace{.start_hundredths = 4'320'000, .draw_time_hundredths = 200};
//   uint32_t due = pace.DueAfterTile(21);   // 200: the last poll returns at 12:00:02.00
//
// The poll after tile k returns no earlier than floor(k * D / 21) hundredths
// after the reading the seed picture was reseeded from. With D = 0 nothing
// waits, exactly as when drawing takes no time at all.
#pragma once

#include <cstdint>

namespace kaleidoscope {

inline constexpr int kTilesPerWallpaper = 21;
// The default and the largest draw time: one wallpaper per twelve-second mark needs
// the drawing to end before the next mark's window.
inline constexpr uint32_t kDefaultDrawTime_hundredths = 200;
inline constexpr uint32_t kLongestDrawTime_hundredths = 1100;

struct DrawPace {
  uint32_t start_hundredths = 0;      // the clock reading of the seed picture's reseed
  uint32_t draw_time_hundredths = 0;  // D, 0 to kLongestDrawTime_hundredths

  // Hundredths after the start before which the poll after `tile` (1 to 21) may not return.
  constexpr uint32_t DueAfterTile(int tile) const {
    return static_cast<uint32_t>(tile) * draw_time_hundredths / kTilesPerWallpaper;
  }
};

}  // namespace kaleidoscope
