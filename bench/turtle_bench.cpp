// The longest row string the tiling sends: row 80 (half-width 45) as 91
// one-pixel runs in two-digit colours, wrapped in its opening and closing moves.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

#include "pattern/turtle/turtle.h"
#include "platform/graphics/graphics.h"
#include "platform/graphics/line.h"
#include "support/silent_frontend.h"

namespace kaleidoscope {
namespace {

constexpr int kRowHalfWidth_px = 45;

std::string LongestRowString() {
  std::string row = "bl45 ";
  for (int j = 0; j <= 2 * kRowHalfWidth_px; ++j) {
    row.append("c").append(std::to_string(10 + j % 6)).append(" r1 ");
  }
  row.append(" bd blbl45");
  return row;
}

void RunRow(benchmark::State& state, int degrees) {
  testing::SilentFrontend frontend;
  Graphics graphics(frontend);
  graphics.SetScreenMode(12);
  const std::string row = LongestRowString();
  if (row.size() != 652) state.SkipWithError("the row string is not 652 characters");
  graphics.pen().turn = TurnAngle::FromDegrees(degrees);
  for (auto _ : state) {
    // Every call starts from the same tile centre, as the first row of a pass does.
    graphics.pen().x = 320;
    graphics.pen().y = 240;
    graphics.pen().fx = kPenFractionCentre;
    graphics.pen().fy = kPenFractionCentre;
    RunTurtle(graphics, row);
    benchmark::DoNotOptimize(graphics.pen());
  }
}

// On a shared machine other work only ever adds time, so with repetitions
// the fastest one is the figure that shows the code itself.
double Fastest(const std::vector<double>& times) {
  return *std::min_element(times.begin(), times.end());
}

void BM_RowStringTurnAngle0(benchmark::State& state) { RunRow(state, 0); }
void BM_RowStringTurnAngle60(benchmark::State& state) { RunRow(state, 60); }
BENCHMARK(BM_RowStringTurnAngle0)->ComputeStatistics("min", Fastest);
BENCHMARK(BM_RowStringTurnAngle60)->ComputeStatistics("min", Fastest);

// Lines of the lengths the seed picture's ribbons and long clipped moves give.
void BM_DrawLine(benchmark::State& state) {
  Screen screen;
  const auto length = static_cast<int16_t>(state.range(0));
  for (auto _ : state) {
    DrawLine(screen, 10, 10, static_cast<int16_t>(10 + length),
             static_cast<int16_t>(10 + length / 3), 5);
    DrawLine(screen, 10, 10, static_cast<int16_t>(10 + length / 3),
             static_cast<int16_t>(10 + length), 5);
    DrawLine(screen, 10, 20, static_cast<int16_t>(10 + length), 20, 5);
    benchmark::DoNotOptimize(screen.attributes().data());
  }
}
BENCHMARK(BM_DrawLine)->Arg(2)->Arg(40)->Arg(400);

}  // namespace
}  // namespace kaleidoscope
