// A line on standard error that tells how far a long headless run has come,
// redrawn in place and erased at the end.
//
//   ProgressLine progress(/*enabled=*/isatty(STDERR_FILENO), /*wallpapers=*/300,
//                         /*gif=*/true, /*video=*/false);
//   progress.Update({.wallpapers_done = 3, .gif_frames = 63});
//   progress.Erase();   // before anything else is written to standard error
//
//   kaleidoscope: 3 of 300 wallpapers, 63 GIF frames, about 40 s left
//
// It appears only once the run looks to take more than about a second, and is
// redrawn at most ten times a second, so a short run shows nothing and a long
// one spends next to nothing on it. The time left is extrapolated from the
// wallpapers done so far.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

namespace kaleidoscope {

struct ProgressCounts {
  int wallpapers_done = 0;
  uint64_t gif_frames = 0;    // shown when a GIF is written
  uint64_t video_frames = 0;  // shown when a video is written
};

class ProgressLine {
 public:
  using Clock = std::chrono::steady_clock;

  // Shows nothing unless `enabled` (standard error is a terminal and nobody asked for
  // quiet). `gif` and `video` tell which frame counts the line names.
  ProgressLine(bool enabled, int wallpapers, bool gif, bool video);

  void Update(const ProgressCounts& counts, Clock::time_point now = Clock::now());

  // Removes the line, if it is shown.
  void Erase();

  // The text of the line, without the escapes that place it.
  std::string Text(const ProgressCounts& counts, Clock::duration elapsed) const;

 private:
  bool enabled_;
  int wallpapers_;
  bool gif_;
  bool video_;
  Clock::time_point start_ = Clock::now();
  Clock::time_point last_drawn_{};
  bool shown_ = false;
  std::string line_;
};

}  // namespace kaleidoscope
