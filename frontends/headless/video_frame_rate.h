// The frame rates a video export may have, for the command line and the writer.
//
//   if (rate < kLowestFrameRate || rate > kHighestFrameRate) refuse(rate);
#pragma once

namespace kaleidoscope {

inline constexpr int kLowestFrameRate = 1;
inline constexpr int kHighestFrameRate = 60;
inline constexpr int kDefaultFrameRate = 25;

}  // namespace kaleidoscope
