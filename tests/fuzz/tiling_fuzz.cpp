// A libFuzzer target for the tiling's two paths: on any wedge, any screen
// below and any turn angle on arrival, placing the footprint must leave the
// screen, the pen and the way the call ends exactly as running every text.
//
//   cmake --preset fuzz && cmake --build --preset fuzz
//   build/fuzz/bin/tiling_fuzz -max_total_time=60 tests/fuzz/corpus/tiling
//
// Input layout: a 3-byte header, then the body.
//   byte 0     flags: bit 0 the turn angle on arrival comes from bytes 1-2 (else 0,
//              as the seed picture leaves it); bit 1 the body after the wedge is
//              texts that replace table entries; bit 2 the footprint takes the
//              16-byte row copy whatever the processor has
//   bytes 1-2  the turn angle: 16-bit unsigned mod 362, 0-360 degrees or 361 for none
// Body: the wedge's 3,725 pixels in capture order (row 0 to 80, left to
// right), the low 4 bits of a byte each, repeated when the body is shorter.
// With flag bit 1 the bytes after them are split at line feeds into texts
// that replace RightRuns[0], LeftRuns[0], RightRuns[1], ... in turn, so that
// malformed and far-reaching rows reach both paths too. The screen below the
// tiles is noise made from the input.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "pattern/kaleidoscope_tiling.h"
#include "pattern/wedge_capture.h"
#include "pattern/wedge_half_width.h"
#include "platform/base/failure.h"
#include "platform/runtime.h"
#include "support/silent_frontend.h"

namespace kaleidoscope {
namespace {

constexpr std::size_t kHeaderSize = 3;
constexpr int kWedgeApexX = 46;
constexpr std::size_t kWedgePixels = 3725;

struct Outcome {
  bool key = false;
  std::optional<std::string> failure;
};

// One runtime per path; both see the same screen, pen and tables.
struct Side {
  testing::SilentFrontend frontend;
  std::unique_ptr<Runtime> runtime = std::make_unique<Runtime>(frontend);
};

Outcome Tile(Side& side, TilingPath path) {
  Outcome outcome;
  try {
    outcome.key = TileKaleidoscopes(*side.runtime, DrawPace{}, path);
  } catch (const RuntimeFailure& failure) {
    outcome.failure = failure.what();
  }
  return outcome;
}

}  // namespace
}  // namespace kaleidoscope

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  using namespace kaleidoscope;
  if (size <= kHeaderSize) return 0;
  static Side footprint;
  static Side reference;
  const uint8_t flags = data[0];
  const int angle = (data[1] | data[2] << 8) % 362;
  const uint8_t* body = data + kHeaderSize;
  const std::size_t body_size = size - kHeaderSize;

  uint64_t noise = 0x9E3779B97F4A7C15u;
  for (std::size_t i = 0; i < size; ++i) noise = (noise ^ data[i]) * 0x100000001B3u;
  for (Side* side : {&footprint, &reference}) {
    Graphics& graphics = side->runtime->graphics;
    graphics.SetScreenMode(12);
    auto pixels = graphics.screen().attributes();
    uint64_t state = noise;
    for (uint8_t& pixel : pixels) {
      state = state * 6364136223846793005u + 1442695040888963407u;
      pixel = static_cast<uint8_t>(state >> 60);
    }
    std::size_t at = 0;
    for (int row = 0; row < kWedgeRows; ++row) {
      const int h = WedgeHalfWidth(row);
      for (int x = kWedgeApexX - h; x <= kWedgeApexX + h; ++x) {
        graphics.screen().Set(x, row, static_cast<uint8_t>(body[at++ % body_size] & 15));
      }
    }
    if ((flags & 1) != 0) {
      graphics.pen().turn = angle <= 360 ? TurnAngle::FromDegrees(angle) : TurnAngle{};
    } else {
      graphics.pen().turn = TurnAngle::FromDegrees(0);
    }
  }
  CaptureWedge(reference.runtime->graphics);
  if ((flags & 2) != 0 && body_size > kWedgePixels) {
    const std::string_view texts(reinterpret_cast<const char*>(body) + kWedgePixels,
                                 body_size - kWedgePixels);
    std::size_t start = 0;
    for (std::size_t entry = 0; start <= texts.size() && entry < 2 * kWedgeRows; ++entry) {
      const std::size_t end = std::min(texts.find('\n', start), texts.size());
      AssignText(texts.substr(start, end - start),
                 (entry % 2 == 0 ? RightRuns : LeftRuns)[entry / 2]);
      start = end + 1;
    }
  }

  const Outcome placed = Tile(
      footprint, (flags & 4) != 0 ? TilingPath::kFootprintPortableCopy : TilingPath::kFootprint);
  const Outcome ran = Tile(reference, TilingPath::kReference);
  fuzzing::Require(!placed.key && !ran.key, "a silent front end read a key");
  fuzzing::Require(placed.failure == ran.failure, "the paths ended differently");
  const auto a = footprint.runtime->graphics.screen().attributes();
  const auto b = reference.runtime->graphics.screen().attributes();
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i] != b[i]) {
      std::fprintf(stderr, "pixel (%zu, %zu) is %d, not %d\n", i % kScreenWidth_px,
                   i / kScreenWidth_px, a[i], b[i]);
      fuzzing::Require(false, "the screens differ");
    }
  }
  fuzzing::Require(footprint.runtime->graphics.pen() == reference.runtime->graphics.pen(),
                   "the pens differ");
  return 0;
}
