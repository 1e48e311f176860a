// The limits and defaults of the exports, which the command line, its help text
// and the writers all keep to.
//
//   int rate = kDefaultFrameRate;   // without --fps
//   if (rate < kLowestFrameRate || rate > kHighestFrameRate) Refuse("1 to 60");
//   if (width_px > kLargestExport_px) Refuse("each side 1 to 16384");
#pragma once

namespace kaleidoscope {

// Each side of an exported picture, at most; the fitting rule places the screen in it.
inline constexpr int kLargestExport_px = 16384;

// A video's frames per second.
inline constexpr int kLowestFrameRate = 1;
inline constexpr int kHighestFrameRate = 60;
inline constexpr int kDefaultFrameRate = 25;

}  // namespace kaleidoscope
