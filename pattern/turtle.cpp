#include "pattern/turtle.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/graphics/line.h"
#include "platform/services/failure.h"

namespace kaleidoscope {

namespace {

constexpr int kEnd = -1;
constexpr int kSubpixels = 256;
constexpr int kNumberMin = -32768;
constexpr int kNumberMax = 32767;
// The pen position in 1/256 pixel whose pixel stays within 16 bits.
constexpr int32_t kPositionMin = -32768 * kSubpixels;
constexpr int32_t kPositionMax = 32767 * kSubpixels + (kSubpixels - 1);
constexpr int kFullTurn_deg = 360;
constexpr uint8_t kHighestColour = 15;

[[noreturn]] void Fail() { RaiseFailure(kIllegalFunctionCall); }

bool IsLetter(int c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsDigit(int c) { return c >= '0' && c <= '9'; }
int ToUpper(int c) { return c >= 'a' && c <= 'z' ? c - ('a' - 'A') : c; }

// The text, read in place from left to right.
class Reader {
 public:
  explicit Reader(std::string_view text) : next_(text.data()), end_(text.data() + text.size()) {}

  // The next character after any blanks and tabs, left unread; kEnd at the end.
  int Peek() {
    while (next_ != end_ && (*next_ == ' ' || *next_ == '\t')) ++next_;
    return next_ == end_ ? kEnd : static_cast<unsigned char>(*next_);
  }
  // Takes the character Peek returned.
  void Take() { ++next_; }

  // Any "+" signs or one "-", then digits; no digits read as 0. The first
  // character that is not a digit stays unread. Fails beyond 16 bits.
  int ReadNumber() {
    int c = Peek();
    const bool negative = c == '-';
    if (negative) {
      Take();
    } else {
      while (c == '+') {
        Take();
        c = Peek();
      }
    }
    int magnitude = 0;
    for (c = Peek(); IsDigit(c); c = Peek()) {
      magnitude = magnitude * 10 + (c - '0');
      if (magnitude > -kNumberMin) Fail();
      Take();
    }
    const int value = negative ? -magnitude : magnitude;
    if (value > kNumberMax) Fail();
    return value;
  }

 private:
  const char* next_;
  const char* end_;
};

// The integer nearest to value, halves to even (the default rounding mode).
int32_t RoundHalfEven(double value) { return static_cast<int32_t>(std::nearbyint(value)); }

// Moves the pen by (x0, y0) pixels, turned by its turn angle, drawing the line
// from its pixel to the end pixel unless told not to.
void Move(Graphics& graphics, int x0, int y0, bool draw, bool move) {
  Pen& pen = graphics.pen();
  int32_t nx = x0 * kSubpixels;
  int32_t ny = y0 * kSubpixels;
  if (pen.turn.set) {
    // Each product of a 17-bit count and a float is exact in a double; only
    // the sum rounds.
    const double u = pen.turn.u;
    nx = RoundHalfEven(kSubpixels * (x0 * u + y0 * static_cast<double>(pen.turn.p)));
    ny = RoundHalfEven(kSubpixels * (y0 * u + x0 * static_cast<double>(pen.turn.m)));
  }
  const int32_t tx = std::clamp(pen.x * kSubpixels + pen.fx + nx, kPositionMin, kPositionMax);
  const int32_t ty = std::clamp(pen.y * kSubpixels + pen.fy + ny, kPositionMin, kPositionMax);
  const auto end_x = static_cast<int16_t>(tx >> 8);
  const auto end_y = static_cast<int16_t>(ty >> 8);
  if (draw) DrawLine(graphics.screen(), pen.x, pen.y, end_x, end_y, pen.colour);
  if (move) {
    pen.x = end_x;
    pen.y = end_y;
    pen.fx = static_cast<uint8_t>(tx & (kSubpixels - 1));
    pen.fy = static_cast<uint8_t>(ty & (kSubpixels - 1));
  }
}

}  // namespace

void RunTurtle(Graphics& graphics, std::string_view commands) {
  graphics.RequireGraphicsMode();
  Reader reader(commands);
  bool no_draw = false;
  bool no_move = false;
  for (int c = reader.Peek(); c != kEnd; c = reader.Peek()) {
    reader.Take();
    const int command = ToUpper(c);
    switch (command) {
      case 'B':
        no_draw = true;
        continue;
      case 'N':
        no_move = true;
        continue;
      case 'C': {
        const int next = reader.Peek();
        if (next == kEnd || IsLetter(next)) Fail();
        const int low_bits = reader.ReadNumber() & 0xFF;
        graphics.pen().colour = static_cast<uint8_t>(std::min(low_bits, int{kHighestColour}));
        continue;
      }
      case 'T': {
        const int next = reader.Peek();
        if (next == kEnd || ToUpper(next) != 'A') Fail();
        reader.Take();
        if (reader.Peek() == kEnd) Fail();
        int degrees = reader.ReadNumber();
        if (degrees < 0) degrees += kFullTurn_deg;
        if (degrees < 0 || degrees > kFullTurn_deg) Fail();
        graphics.pen().turn = TurnAngle::FromDegrees(degrees);
        continue;
      }
      case 'U':
      case 'D':
      case 'L':
      case 'R':
      case 'F': {
        const int next = reader.Peek();
        const int n = next == kEnd || IsLetter(next) ? 1 : reader.ReadNumber();
        const int x0 = command == 'L' ? -n : command == 'R' || command == 'F' ? n : 0;
        const int y0 = command == 'U' ? -n : command == 'D' || command == 'F' ? n : 0;
        Move(graphics, x0, y0, !no_draw, !no_move);
        no_draw = false;
        no_move = false;
        continue;
      }
      default:
        Fail();
    }
  }
}

}  // namespace kaleidoscope
