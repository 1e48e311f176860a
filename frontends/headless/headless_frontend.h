// The headless front end: an in-memory screen, no keyboard and a virtual
// clock, for rendering wallpapers to files and for tests.
//
//   HeadlessFrontend frontend({.start_hundredths = 4'320'000, .cycles = 2,
//                              .png = OutputTarget{"out.png", "'out.png'"},
//                              .gif = OutputTarget{"out.gif", "'out.gif'"}});
//   int exit_code = RunProgram(frontend);   // 0, or 1 if a file could not be written
//
// The clock stands still while the program draws; it moves on only when the
// program sleeps, straight to the reading it sleeps until (a paced key poll's
// due time, the opening of the next mark's window). So a run depends on
// nothing but its settings, and shows after N wallpapers what a window started
// at the same time shows after its N-th.
//
// The run lasts until the wallpaper after the last one would begin: the PNG
// holds the screen then, and the GIF and the video show the frames a window
// shows at its key polls (frame_timeline.h) for as long as it shows them, so
// they play as long as the run would in real time. Every file is opened before
// the first wallpaper, so a path that cannot be written fails at once, and is
// complete or not there at all wherever it can be (output_file.h). Two outputs
// into one file, or one onto a terminal, are usage errors (exit code 2).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "frontends/picture/export_limits.h"
#include "frontends/picture/fit_mode.h"
#include "platform/frontend/frontend.h"

namespace kaleidoscope {

struct TimedFrame;

struct OutputTarget {
  std::string path;        // "-" is standard output
  std::string shown_name;  // how messages name it, made safe to show
};

struct HeadlessSettings {
  uint32_t start_hundredths = 0;
  int cycles = 1;                     // wallpapers drawn before the run stops
  std::optional<OutputTarget> png{};  // the screen at the end
  std::optional<OutputTarget> gif{};  // the run as a looping animation
  std::optional<OutputTarget> y4m{};  // the run as a YUV4MPEG2 video stream
  int width_px = kScreenWidth_px;     // the size of every exported image, 1 to kLargestExport_px
  int height_px = kScreenHeight_px;
  FitMode fit = kDefaultFitMode;              // how the screen fills that size
  int frames_per_second = kDefaultFrameRate;  // the video's, kLowestFrameRate to kHighestFrameRate
  bool show_progress = false;                 // a progress line on standard error, a terminal
  // Which of descriptors 0, 1 and 2 the program was started with closed (each holds
  // /dev/null since, so that no file takes its number): an output naming one of them
  // is refused as closed.
  std::array<bool, 3> closed_at_start{};
};

class HeadlessFrontend : public Frontend {
 public:
  explicit HeadlessFrontend(HeadlessSettings settings);
  ~HeadlessFrontend() override;

  bool OpenGraphics(const Screen& screen, const Palette& palette) override;
  void OpenText(const TextScreen&) override {}
  void ShowTextLine(std::string_view cp866) override;
  KeyBytes PollKey() override;
  uint32_t ClockHundredths() override { return hundredths_; }
  void AwaitUntil(uint32_t hundredths) override;
  void WallpaperStarted() override;
  void WallpaperFinished() override;
  void ReportFailure(std::string_view message) override;

 private:
  struct Exports;

  void OpenOutputs();
  void ShowFrame(const TimedFrame& frame);
  void UpdateProgress();
  [[noreturn]] void Finish();
  [[noreturn]] void FailUsage(const std::string& problem);
  [[noreturn]] void FailToWrite(const std::string& error);

  HeadlessSettings settings_;
  uint32_t hundredths_ = settings_.start_hundredths;
  uint64_t elapsed_hundredths_ = 0;  // since the start: the clock, never wrapping
  int wallpapers_ = 0;
  const Screen* screen_ = nullptr;
  const Palette* palette_ = nullptr;
  std::unique_ptr<Exports> exports_;
};

}  // namespace kaleidoscope
