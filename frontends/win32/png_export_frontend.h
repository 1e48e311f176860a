// The headless front end of the Windows build: an in-memory screen, no
// keyboard and the virtual clock, and the screen at the end exported as a PNG
// through the system's encoder (frontends/win32/wic_png.h).
//
//   PngExportFrontend frontend({.start_hundredths = 4'320'100, .png_path = "noon.png"});
//   int exit_code = RunProgram(frontend, settings);   // 0, or 1 if the file failed
//
// The clock stands still while the program draws and moves on only when it
// sleeps, straight to the reading it sleeps until, so a run shows after N
// wallpapers what the native headless run of the same settings shows, in the
// same form: indexed where every pixel is one of the 16 colours, else RGB. The
// file is written beside its destination and moved over it at the end, so it
// is complete or not there at all; "-" is standard output.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "frontends/picture/export_limits.h"
#include "frontends/picture/fit_mode.h"
#include "platform/frontend/frontend.h"

namespace kaleidoscope {

struct PngExportSettings {
  uint32_t start_hundredths = 0;
  int cycles = 1;                       // wallpapers drawn before the run stops
  std::optional<std::string> png_path;  // UTF-8, "-" standard output; nothing: draw only
  std::string png_shown_name;           // how messages name it, made safe to show
  int width_px = kScreenWidth_px;       // the exported image, 1 to kLargestExport_px each
  int height_px = kScreenHeight_px;
  FitMode fit = kDefaultFitMode;  // how the screen fills it
};

class PngExportFrontend : public Frontend {
 public:
  explicit PngExportFrontend(PngExportSettings settings);
  ~PngExportFrontend() override;

  // Gets the file ready, so that a path that cannot be written fails at once (exit code 1).
  bool OpenGraphics(const Screen& screen, const Palette& palette) override;
  void OpenText(const TextScreen&) override {}
  void ShowTextLine(std::string_view cp866) override;
  KeyBytes PollKey() override { return {}; }
  uint32_t ClockHundredths() override { return hundredths_; }
  void AwaitUntil(uint32_t hundredths) override { hundredths_ = hundredths; }
  void WallpaperStarted() override;
  void WallpaperFinished() override { ++wallpapers_; }
  void ReportFailure(std::string_view message) override;

 private:
  [[noreturn]] void Finish();
  [[noreturn]] void FailToWrite(const std::string& error);

  class ReplacingFile;

  PngExportSettings settings_;
  std::unique_ptr<ReplacingFile> file_;
  uint32_t hundredths_ = settings_.start_hundredths;
  int wallpapers_ = 0;
  const Screen* screen_ = nullptr;
  const Palette* palette_ = nullptr;
};

}  // namespace kaleidoscope
