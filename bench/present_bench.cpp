// What showing a frame costs the real-time front ends: the pacer's look at an
// unchanged frame (paid at most once per interval while the program waits),
// and the terminal's scaling and cell output for a full redraw.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "frontends/picture/terminal_picture.h"
#include "frontends/realtime/present_pacer.h"
#include "frontends/terminal/cell_painter.h"

namespace kaleidoscope {
namespace {

std::unique_ptr<Screen> BusyScreen() {
  auto screen = std::make_unique<Screen>();
  for (int y = 0; y < kScreenHeight_px; ++y)
    for (int x = 0; x < kScreenWidth_px; ++x)
      screen->Set(x, y, static_cast<uint8_t>((x / 7 + y / 5 + x * y / 97) % 16));
  return screen;
}

void BM_PacerLooksAtUnchangedFrame(benchmark::State& state) {
  const auto screen = BusyScreen();
  const Palette palette = Palette::VgaDefault();
  PresentPacer pacer(std::chrono::nanoseconds(0));
  auto now = PresentPacer::Clock::time_point{};
  pacer.ShouldPresent(*screen, palette, false, now);
  for (auto _ : state) {
    now += PresentPacer::kIdleInterval;
    benchmark::DoNotOptimize(pacer.ShouldPresent(*screen, palette, false, now));
  }
}
BENCHMARK(BM_PacerLooksAtUnchangedFrame);

void BM_TerminalFullRedraw(benchmark::State& state) {
  const auto screen = BusyScreen();
  const Palette palette = Palette::VgaDefault();
  const TerminalLayout layout =
      LayoutForTerminal(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  std::vector<Rgb24> picture;
  std::string out;
  CellPainter painter;
  for (auto _ : state) {
    ScaleDownByMajority(*screen, palette, layout, picture);
    painter.Reset(layout);
    out.clear();
    painter.Paint(picture, ColourMode::kTrueColour, out);
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(BM_TerminalFullRedraw)->Args({80, 24})->Args({240, 70});

}  // namespace
}  // namespace kaleidoscope
