// A libFuzzer target for the turtle interpreter.
//
//   cmake --preset fuzz && cmake --build --preset fuzz
//   build/fuzz/bin/turtle_fuzz -max_total_time=60 tests/fuzz/corpus
//
// Input layout: a 10-byte header, then the body.
//   byte 0     flags: bit 0 the body is one generated move (see RunGeneratedMove),
//              bit 1 the text screen is selected instead of the 640 x 480 one
//   bytes 1-4  the pen's pixel x and y, 16-bit signed, little-endian
//   bytes 5-6  the pen fractions fx and fy
//   bytes 7-8  the turn angle: 16-bit unsigned mod 362, 0-360 degrees or 361 for none
//   byte 9     the pen's colour, mod 16
// A raw body is split at line feeds into texts that run one after another on
// the same pen, as the program's procedures split a drawing over many calls.
//
// Every run checks: the only failure is "Illegal function call"; the pen's
// colour stays an attribute; nothing next to the screen changes (palette, text
// screen, mode); and the sanitizers see no fault. A generated move is also
// checked against the pen arithmetic and the 16-bit rule of pattern/turtle/turtle.h,
// and its pixels must lie on the line's bounding box, at most one per step.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "pattern/turtle/turtle.h"
#include "platform/base/failure.h"
#include "platform/graphics/graphics.h"
#include "support/silent_frontend.h"

namespace kaleidoscope {
namespace {

[[noreturn]] void Violation(const char* what) {
  std::fprintf(stderr, "turtle_fuzz: property violated: %s\n", what);
  std::abort();
}

void Require(bool holds, const char* what) {
  if (!holds) Violation(what);
}

constexpr std::size_t kHeaderSize = 10;

struct Header {
  bool generated_move;
  bool text_mode;
  Pen pen;
};

Header ReadHeader(const uint8_t* data) {
  Header header{};
  header.generated_move = (data[0] & 1) != 0;
  header.text_mode = (data[0] & 2) != 0;
  header.pen.x = static_cast<int16_t>(data[1] | data[2] << 8);
  header.pen.y = static_cast<int16_t>(data[3] | data[4] << 8);
  header.pen.fx = data[5];
  header.pen.fy = data[6];
  const int angle = (data[7] | data[8] << 8) % 362;
  if (angle <= 360) header.pen.turn = TurnAngle::FromDegrees(angle);
  header.pen.colour = static_cast<uint8_t>(data[9] % 16);
  return header;
}

// Runs `text`; true if it completed, false if it failed with the one failure
// the interpreter may raise. Any other exception escapes and is a finding.
bool Run(Graphics& graphics, std::string_view text) {
  try {
    RunTurtle(graphics, text);
    return true;
  } catch (const RuntimeFailure& failure) {
    Require(failure.what() == kIllegalFunctionCall, "a failure other than Illegal function call");
    return false;
  }
}

void CheckPen(const Pen& pen) {
  Require(pen.colour <= kHighestAttribute, "the pen's colour left 0-15");
  if (pen.turn.given) {
    Require(std::isfinite(pen.turn.u) && std::isfinite(pen.turn.m) && std::isfinite(pen.turn.p),
            "a turn factor is not finite");
  }
}

void CheckNeighbours(const Graphics& graphics) {
  Require(graphics.mode() == ScreenMode::kGraphics, "the screen mode changed");
  Require(graphics.palette() == Palette::VgaDefault(), "the palette changed");
  const TextScreen& text = graphics.text_screen();
  Require(text.cursor_row() == 0 && text.cursor_column() == 0, "the text screen changed");
  static const std::string kBlankRow(kTextColumns, ' ');
  for (int row = 0; row < kTextRows; ++row) {
    Require(text.Row(row) == kBlankRow, "the text screen changed");
  }
  CheckPen(graphics.pen());
}

// The pen position in 1/256 pixel along one axis after adding `step`, held to
// the 16-bit pixels: below pixel -32768 it stops at -32768 with fraction 0,
// above 32767 at 32767 with fraction 255.
int64_t MovedPosition(int16_t pixel, uint8_t fraction, int64_t step) {
  constexpr int64_t kLowest = -32768 * 256;
  constexpr int64_t kHighest = 32767 * 256 + 255;
  const int64_t position = int64_t{pixel} * 256 + fraction + step;
  return position < kLowest ? kLowest : position > kHighest ? kHighest : position;
}

int64_t Pixel(int64_t position) {
  return position >= 0 ? position / 256 : -((-position + 255) / 256);
}

int64_t Nearest(double value) { return static_cast<int64_t>(std::nearbyint(value)); }

// Body: byte 0 picks the move letter (bits 0-2 mod 5), the prefixes (bits 3-4:
// none, "B", "N", both), the case (bit 5) and whether a call of "BN" alone
// comes first (bit 6), whose prefixes must not reach the move; bytes 1-2 the
// signed count. Builds that one move as text, runs it and checks the result
// exactly.
void RunGeneratedMove(Graphics& graphics, const uint8_t* body, std::size_t size) {
  if (size < 3) return;
  static constexpr char kLetters[] = {'U', 'D', 'L', 'R', 'F'};
  static constexpr int kVectors[][2] = {{0, -1}, {0, 1}, {-1, 0}, {1, 0}, {1, 1}};
  const int command = (body[0] & 7) % 5;
  const bool no_draw = (body[0] & 8) != 0;
  const bool no_move = (body[0] & 16) != 0;
  const bool lower = (body[0] & 32) != 0;
  const bool stale_prefixes = (body[0] & 64) != 0;
  const int count = static_cast<int16_t>(body[1] | body[2] << 8);

  std::string text;
  if (no_draw) text += lower ? "b" : "B";
  if (no_move) text += lower ? "n" : "N";
  text += static_cast<char>(lower ? kLetters[command] + ('a' - 'A') : kLetters[command]);
  text += std::to_string(count);

  const Pen before = graphics.pen();
  const double x0 = static_cast<double>(kVectors[command][0]) * count;
  const double y0 = static_cast<double>(kVectors[command][1]) * count;
  int64_t nx = 0;
  int64_t ny = 0;
  if (before.turn.given) {
    nx = Nearest(256.0 * (x0 * double{before.turn.u} + y0 * double{before.turn.p}));
    ny = Nearest(256.0 * (y0 * double{before.turn.u} + x0 * double{before.turn.m}));
  } else {
    nx = Nearest(256.0 * x0);
    ny = Nearest(256.0 * y0);
  }
  const int64_t tx = MovedPosition(before.x, before.fx, nx);
  const int64_t ty = MovedPosition(before.y, before.fy, ny);
  const int64_t end_x = Pixel(tx);
  const int64_t end_y = Pixel(ty);

  if (stale_prefixes) Require(Run(graphics, "BN"), "prefixes alone failed");
  const auto own = std::make_unique<char[]>(text.size());
  std::copy(text.begin(), text.end(), own.get());
  Require(Run(graphics, std::string_view(own.get(), text.size())),
          "a well-formed 16-bit move failed");
  const Pen& after = graphics.pen();
  Require(after.turn == before.turn && after.colour == before.colour,
          "a move changed the turn angle or the colour");
  if (no_move) {
    Require(after.x == before.x && after.y == before.y && after.fx == before.fx &&
                after.fy == before.fy,
            "a move under N moved the pen");
  } else {
    Require(after.x == end_x && after.y == end_y, "the pen's pixel differs from the 16-bit rule");
    Require(after.fx == tx - end_x * 256 && after.fy == ty - end_y * 256,
            "the pen fractions differ from the 16-bit rule");
  }

  // The screen was all 0 and the colour is not, so the set pixels are the line.
  const int64_t left = std::min<int64_t>(before.x, end_x);
  const int64_t right = std::max<int64_t>(before.x, end_x);
  const int64_t top = std::min<int64_t>(before.y, end_y);
  const int64_t bottom = std::max<int64_t>(before.y, end_y);
  const Screen& screen = graphics.screen();
  static constexpr uint8_t kBlankRow[kScreenWidth_px] = {};
  int64_t set_pixels = 0;
  for (int y = 0; y < kScreenHeight_px; ++y) {
    const uint8_t* row = screen.attributes().data() + y * kScreenWidth_px;
    if (std::memcmp(row, kBlankRow, sizeof kBlankRow) == 0) continue;
    for (int x = 0; x < kScreenWidth_px; ++x) {
      const uint8_t attribute = row[x];
      if (attribute == 0) continue;
      Require(!no_draw, "a move under B drew");
      Require(attribute == before.colour, "a line pixel is not in the pen's colour");
      Require(x >= left && x <= right && y >= top && y <= bottom,
              "a pixel was set off the line's bounding box");
      ++set_pixels;
    }
  }
  if (no_draw) return;
  Require(set_pixels <= std::max(right - left, bottom - top) + 1, "a line set too many pixels");
  Require(!Screen::Contains(before.x, before.y) || screen.Get(before.x, before.y) == before.colour,
          "a line missed its start pixel");
  Require(!Screen::Contains(static_cast<int>(end_x), static_cast<int>(end_y)) ||
              screen.Get(static_cast<int>(end_x), static_cast<int>(end_y)) == before.colour,
          "a line missed its end pixel");
}

void RunTexts(Graphics& graphics, const uint8_t* body, std::size_t size) {
  const std::string_view all(reinterpret_cast<const char*>(body), size);
  std::size_t start = 0;
  while (start <= all.size()) {
    const std::size_t end = std::min(all.find('\n', start), all.size());
    // Each text in a buffer of its own size, so that reading past its end,
    // even into what follows it in the input, meets a redzone.
    const std::string_view text = all.substr(start, end - start);
    const auto own = std::make_unique<char[]>(text.size());
    std::copy(text.begin(), text.end(), own.get());
    Run(graphics, std::string_view(own.get(), text.size()));
    CheckPen(graphics.pen());
    start = end + 1;
  }
  CheckNeighbours(graphics);
}

}  // namespace
}  // namespace kaleidoscope

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  using namespace kaleidoscope;
  if (size < kHeaderSize) return 0;
  // On the heap, so that a write past the whole object meets a redzone.
  static testing::SilentFrontend frontend;
  static const std::unique_ptr<Graphics> graphics = std::make_unique<Graphics>(frontend);

  const Header header = ReadHeader(data);
  const uint8_t* body = data + kHeaderSize;
  const std::size_t body_size = size - kHeaderSize;
  if (header.text_mode) {
    graphics->SetScreenMode(0);
    const Pen before = graphics->pen();
    const std::string_view text(reinterpret_cast<const char*>(body), body_size);
    Require(!Run(*graphics, text), "RunTurtle ran without the graphics screen");
    Require(graphics->pen() == before, "RunTurtle changed the pen without the graphics screen");
    return 0;
  }
  graphics->SetScreenMode(12);
  graphics->pen() = header.pen;
  if (header.generated_move) {
    if (graphics->pen().colour == 0) graphics->pen().colour = 1;
    RunGeneratedMove(*graphics, body, body_size);
    CheckNeighbours(*graphics);
  } else {
    RunTexts(*graphics, body, body_size);
  }
  return 0;
}
