#include "frontends/headless/headless_frontend.h"

#include <cstdio>
#include <iostream>

#include "frontends/console/cp866.h"
#include "frontends/headless/png_writer.h"
#include "platform/base/failure.h"

namespace kaleidoscope {

namespace {

constexpr int kExitCodeCannotWrite = 1;

}  // namespace

bool HeadlessFrontend::OpenGraphics(const Screen& screen, const Palette& palette) {
  screen_ = &screen;
  palette_ = &palette;
  return true;
}

void HeadlessFrontend::ShowTextLine(std::string_view cp866) {
  std::cout << Cp866ToUtf8(cp866) << '\n' << std::flush;
}

void HeadlessFrontend::WallpaperFinished() {
  if (++wallpapers_ < settings_.cycles) return;
  if (settings_.png_path) {
    std::string error;
    if (!WritePng(*settings_.png_path, *screen_, *palette_, error)) {
      std::cerr << "kaleidoscope: " << error << '\n';
      EndProgramWithCode(kExitCodeCannotWrite);
    }
  }
  EndProgramWithCode(0);
}

void HeadlessFrontend::ReportFailure(std::string_view message) {
  // Nobody is there to press a key, so the report never waits.
  std::cerr << '\n' << message << '\n' << std::flush;
}

}  // namespace kaleidoscope
