#include "driver/program.h"

#include <memory>
#include <new>

#include "driver/exit_with_credits.h"
#include "driver/wait_between_cycles.h"
#include "driver/wallpaper_palette.h"
#include "pattern/kaleidoscope_tiling.h"
#include "pattern/seed_picture.h"
#include "pattern/wedge_capture.h"
#include "platform/base/failure.h"

namespace kaleidoscope {

void RunWallpapers(Runtime& runtime, const ProgramSettings& settings) {
  runtime.graphics.SetScreenMode(12);
  for (const PaletteSetting& setting : WallpaperPalette) {
    runtime.graphics.SetPaletteEntry(setting.attribute, setting.colour);
  }
  runtime.services.random().set_kept_bits(settings.start_random_bits);
  Frontend& frontend = runtime.graphics.frontend();
  for (;;) {
    frontend.WallpaperStarted();
    const uint8_t kept_random_bits = runtime.services.random().kept_bits();
    DrawSeedPicture(runtime);
    // The draw time counts from the reading the seed picture was reseeded from.
    const DrawPace pace{.start_hundredths = runtime.services.last_clock_seconds_hundredths(),
                        .draw_time_hundredths = settings.draw_time_hundredths};
    frontend.WallpaperSeeded(
        {.reseed_hundredths = pace.start_hundredths, .kept_random_bits = kept_random_bits});
    CaptureWedge(runtime.graphics);
    if (TileKaleidoscopes(runtime, pace)) ExitWithCredits(runtime);
    frontend.WallpaperFinished();
    WaitBetweenCycles(runtime);
    if (TextLength(KeyText) != 0) ExitWithCredits(runtime);
  }
}

int RunProgram(Frontend& frontend, const ProgramSettings& settings) {
  try {
    // The program's module-level state starts empty with every run.
    AssignText("", KeyText);
    for (Text& entry : RightRuns) AssignText("", entry);
    for (Text& entry : LeftRuns) AssignText("", entry);
    // The screen is large for a stack, notably a browser's.
    const auto runtime = std::make_unique<Runtime>(frontend);
    RunWallpapers(*runtime, settings);
  } catch (const ProgramExit& exit) {
    return exit.exit_code;
  } catch (const RuntimeFailure& failure) {
    frontend.ReportFailure(failure.what());
    return kExitCodeFailure;
  } catch (const std::bad_alloc&) {
    // Unwinding has given back what the run held, so the report has room.
    frontend.ReportFailure(kOutOfMemory);
    return kExitCodeFailure;
  }
}

}  // namespace kaleidoscope
