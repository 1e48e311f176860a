#include "app/icon_maker/wallpaper_capture.h"

#include "driver/program.h"
#include "frontends/headless/headless_frontend.h"

namespace kaleidoscope {

namespace {

// The headless front end, which ends the run as the wallpaper after the first would
// begin; a copy of the screen is taken as the first ends, while the program owns it.
class CapturingFrontend final : public HeadlessFrontend {
 public:
  CapturingFrontend(uint32_t start_hundredths, Wallpaper& into)
      : HeadlessFrontend({.start_hundredths = start_hundredths, .cycles = 1}), into_(into) {}

  bool OpenGraphics(const Screen& screen, const Palette& palette) override {
    screen_ = &screen;
    palette_ = &palette;
    return HeadlessFrontend::OpenGraphics(screen, palette);
  }

  void WallpaperFinished() override {
    into_.screen = *screen_;
    into_.palette = *palette_;
    captured_ = true;
    HeadlessFrontend::WallpaperFinished();
  }

  bool captured() const { return captured_; }

 private:
  Wallpaper& into_;
  const Screen* screen_ = nullptr;
  const Palette* palette_ = nullptr;
  bool captured_ = false;
};

}  // namespace

std::unique_ptr<Wallpaper> CaptureWallpaper(uint32_t start_hundredths) {
  auto wallpaper = std::make_unique<Wallpaper>();
  CapturingFrontend frontend(start_hundredths, *wallpaper);
  if (RunProgram(frontend, ProgramSettings{}) != 0 || !frontend.captured()) return nullptr;
  return wallpaper;
}

}  // namespace kaleidoscope
