// What painting the screen into an area costs at each presentation, for the
// sizes of today's screens and windows in each mode: whole factors (squares),
// factors between (area sampling) and below 1 (the majority rule).
#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

#include "frontends/picture/fit_painter.h"

namespace kaleidoscope {
namespace {

// A wallpaper's worth of detail: runs of a few pixels, every attribute.
std::unique_ptr<Screen> BusyScreen() {
  auto screen = std::make_unique<Screen>();
  std::mt19937 random(1);
  uint8_t attribute = 0;
  for (uint8_t& a : screen->attributes()) {
    if (random() % 4 == 0) attribute = static_cast<uint8_t>(random() % 16);
    a = attribute;
  }
  return screen;
}

void BM_FitPaint(benchmark::State& state) {
  const int width = static_cast<int>(state.range(0));
  const int height = static_cast<int>(state.range(1));
  const auto mode = static_cast<FitMode>(state.range(2));
  const auto screen = BusyScreen();
  const Palette palette = Palette::VgaDefault();
  FitPainter painter(width, height, mode);
  std::vector<uint32_t> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  const XrgbBuffer target{pixels.data(), static_cast<std::ptrdiff_t>(width) * 4};
  for (auto _ : state) {
    painter.Paint(*screen, palette, target);
    benchmark::DoNotOptimize(pixels.data());
    benchmark::ClobberMemory();
  }
  state.SetLabel(std::string(FitModeName(mode)));
}
BENCHMARK(BM_FitPaint)
    ->Args({1920, 1080, static_cast<int>(FitMode::kCover)})    // squares x 3
    ->Args({1920, 1080, static_cast<int>(FitMode::kWhole)})    // squares x 2, bars
    ->Args({1920, 1080, static_cast<int>(FitMode::kContain)})  // area, 9/4
    ->Args({1366, 768, static_cast<int>(FitMode::kCover)})     // area, 683/320
    ->Args({1440, 900, static_cast<int>(FitMode::kCover)})     // area, 9/4
    ->Args({320, 240, static_cast<int>(FitMode::kCover)})      // majority
    ->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace kaleidoscope
