// One full cycle of pattern making, as the driver runs it between waits: the
// seed picture, the wedge capture and the 21 tiles, with no PNG.
#include <benchmark/benchmark.h>

#include <array>
#include <memory>

#include "pattern/kaleidoscope_tiling.h"
#include "pattern/seed_picture.h"
#include "pattern/wedge_capture.h"
#include "platform/runtime.h"
#include "support/silent_frontend.h"

namespace kaleidoscope {
namespace {

// Every iteration draws from another clock reading, a new twelve-second mark
// each time, so the timing covers many different seed pictures.
void FullCycle(benchmark::State& state, TilingPath path) {
  testing::SilentFrontend frontend;
  const auto runtime = std::make_unique<Runtime>(frontend);
  runtime->graphics.SetScreenMode(12);
  constexpr uint32_t kMark = 1200;
  constexpr uint32_t kClockValues = 64;
  uint32_t cycle = 0;
  for (auto _ : state) {
    frontend.hundredths = 4'320'000 + kMark * (cycle++ % kClockValues);
    DrawSeedPicture(*runtime);
    CaptureWedge(runtime->graphics);
    benchmark::DoNotOptimize(TileKaleidoscopes(*runtime, DrawPace{}, path));
    benchmark::DoNotOptimize(runtime->graphics.screen().attributes().data());
  }
}
void BM_FullCycle(benchmark::State& state) { FullCycle(state, TilingPath::kFootprint); }
void BM_FullCyclePortableCopy(benchmark::State& state) {
  FullCycle(state, TilingPath::kFootprintPortableCopy);
}
void BM_FullCycleReference(benchmark::State& state) { FullCycle(state, TilingPath::kReference); }
BENCHMARK(BM_FullCycle)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(640)
    ->Repetitions(10)
    ->ReportAggregatesOnly(true);
// The footprint's rows copied 16 bytes at a time, as processors without
// AVX-512 BW (and the browser) copy them.
BENCHMARK(BM_FullCyclePortableCopy)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(640)
    ->Repetitions(10)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_FullCycleReference)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(640)
    ->Repetitions(10)
    ->ReportAggregatesOnly(true);

// The first two stages alone, to tell their share from the tiling's.
void BM_SeedPictureAndCapture(benchmark::State& state) {
  testing::SilentFrontend frontend;
  const auto runtime = std::make_unique<Runtime>(frontend);
  runtime->graphics.SetScreenMode(12);
  uint32_t cycle = 0;
  for (auto _ : state) {
    frontend.hundredths = 4'320'000 + 1200 * (cycle++ % 64);
    DrawSeedPicture(*runtime);
    CaptureWedge(runtime->graphics);
    benchmark::DoNotOptimize(RightRuns.data());
  }
}
BENCHMARK(BM_SeedPictureAndCapture)->Unit(benchmark::kMicrosecond);

// The tile's recording alone (its runs run and kept, and the footprint
// closed), over the runs of the same 64 pictures, so that the branch
// predictor sees as many different tables as the full cycle does.
void BM_RecordTile(benchmark::State& state) {
  testing::SilentFrontend frontend;
  const auto runtime = std::make_unique<Runtime>(frontend);
  runtime->graphics.SetScreenMode(12);
  constexpr uint32_t kPictures = 64;
  const auto runs = std::make_unique<std::array<RunRows, kPictures>>();
  for (uint32_t picture = 0; picture < kPictures; ++picture) {
    frontend.hundredths = 4'320'000 + 1200 * picture;
    DrawSeedPicture(*runtime);
    CaptureWedge(runtime->graphics);
    (*runs)[picture] = CapturedRuns();
  }
  const auto footprint = std::make_unique<TileFootprint>();
  uint32_t cycle = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(RecordKaleidoscope(*footprint, (*runs)[cycle++ % kPictures]));
  }
}
BENCHMARK(BM_RecordTile)->Unit(benchmark::kMicrosecond);

// The same from the row strings, as a tile is recorded when the tables are
// not the capture's: the texts compiled, then run.
void BM_RecordTileFromTexts(benchmark::State& state) {
  testing::SilentFrontend frontend;
  const auto runtime = std::make_unique<Runtime>(frontend);
  runtime->graphics.SetScreenMode(12);
  constexpr uint32_t kPictures = 64;
  const auto rows = std::make_unique<std::array<WedgeRowStrings, kPictures>>();
  for (uint32_t picture = 0; picture < kPictures; ++picture) {
    frontend.hundredths = 4'320'000 + 1200 * picture;
    DrawSeedPicture(*runtime);
    CaptureWedge(runtime->graphics);
    AssembleWedgeRowStrings((*rows)[picture]);
  }
  const auto footprint = std::make_unique<TileFootprint>();
  uint32_t cycle = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(RecordKaleidoscope(*footprint, (*rows)[cycle++ % kPictures]));
  }
}
BENCHMARK(BM_RecordTileFromTexts)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace kaleidoscope
