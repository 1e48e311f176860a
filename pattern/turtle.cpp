#include "pattern/turtle.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#include "platform/graphics/line.h"
#include "platform/services/failure.h"

namespace kaleidoscope {

namespace {

static_assert(std::numeric_limits<double>::is_iec559, "the rounding below needs IEEE doubles");

constexpr int kSubpixels = 256;
constexpr int kFractionBits = 8;
constexpr int kNumberMin = -32768;
constexpr int kNumberMax = 32767;
// The pen position in 1/256 pixel whose pixel stays within 16 bits.
constexpr int32_t kPositionMin = -32768 * kSubpixels;
constexpr int32_t kPositionMax = 32767 * kSubpixels + (kSubpixels - 1);
constexpr int kFullTurn_deg = 360;
constexpr uint8_t kHighestColour = 15;

bool IsLetter(int c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsDigit(int c) { return c >= '0' && c <= '9'; }
int ToUpper(int c) { return c >= 'a' && c <= 'z' ? c - ('a' - 'A') : c; }

// The integer nearest to value, halves to even, for |value| < 2^31. Adding
// 1.5 * 2^52 leaves no bits below the units, so the addition itself rounds (to
// nearest with ties to even, the default mode), and the low 32 bits of the sum's
// significand are then the integer in two's complement.
int32_t RoundHalfEven(double value) {
  constexpr double kRoundingShift = 6755399441055744.0;
  return static_cast<int32_t>(std::bit_cast<uint64_t>(value + kRoundingShift));
}

// The turn angle as moves use it, prepared at the start of a call and at
// every "TA".
struct Turning {
  // No turn, or 0, 180 or 360 degrees: moves are whole pixels, times sign.
  // There u is +1 or -1 and the sine is below 5e-8, so the sine's term of a
  // 16-bit count stays below 256 * 32768 * 5e-8 < 0.42 of a 1/256 pixel and
  // the rounding removes it: the result is exactly that of the products.
  bool whole_pixels = true;
  int sign = 1;
  // The factors times 256, which is exact, so x0 * u256 + y0 * p256 is the
  // sum of the exact products rounded once, times 256, as the move needs.
  double u256 = kSubpixels;
  double m256 = 0.0;
  double p256 = 0.0;

  static Turning Of(const TurnAngle& turn) {
    Turning turning;
    if (!turn.set) return turning;
    constexpr float kNegligibleSine = 5e-8f;
    if (std::fabs(turn.u) == 1.0f && std::fabs(turn.m) < kNegligibleSine &&
        std::fabs(turn.p) < kNegligibleSine) {
      turning.sign = turn.u > 0 ? 1 : -1;
      return turning;
    }
    turning.whole_pixels = false;
    turning.u256 = kSubpixels * static_cast<double>(turn.u);
    turning.m256 = kSubpixels * static_cast<double>(turn.m);
    turning.p256 = kSubpixels * static_cast<double>(turn.p);
    return turning;
  }
};

enum class Direction { kAcross, kDown, kDiagonal };  // move vectors (n, 0), (0, n), (n, n)

using Cursor = const unsigned char*;

// The first character at or after `at` that is not a blank or a tab.
Cursor SkipBlanks(Cursor at, Cursor end) {
  while (at != end && (*at == ' ' || *at == '\t')) ++at;
  return at;
}

// A number read from the text, and where the text goes on after it.
struct Number {
  int value = 0;
  Cursor next = nullptr;
  bool fits = true;  // false beyond 16 bits
};

// Any "+" signs or one "-", then digits, from the non-blank `at`; no digits
// read as 0. Stops at the first character that is not a digit.
Number ReadNumber(Cursor at, Cursor end) {
  Number number;
  const bool negative = at != end && *at == '-';
  if (negative) {
    at = SkipBlanks(at + 1, end);
  } else {
    while (at != end && *at == '+') at = SkipBlanks(at + 1, end);
  }
  int magnitude = 0;
  while (at != end && IsDigit(*at)) {
    magnitude = magnitude * 10 + (*at - '0');
    if (magnitude > -kNumberMin) {
      number.fits = false;
      return number;
    }
    at = SkipBlanks(at + 1, end);
  }
  number.value = negative ? -magnitude : magnitude;
  number.fits = number.value <= kNumberMax;
  number.next = at;
  return number;
}

// The pen's position in 1/256 pixel and its colour, kept in locals while the
// text runs: the moves never read the pen in between, and the pen gets them
// back at the end and before a failure.
struct Position {
  int32_t x;
  int32_t y;
  uint8_t colour;
};

Position LoadPosition(const Pen& pen) {
  return {pen.x * kSubpixels + pen.fx, pen.y * kSubpixels + pen.fy, pen.colour};
}

void StorePosition(Pen& pen, const Position& position) {
  pen.x = static_cast<int16_t>(position.x >> kFractionBits);
  pen.y = static_cast<int16_t>(position.y >> kFractionBits);
  pen.fx = static_cast<uint8_t>(position.x & (kSubpixels - 1));
  pen.fy = static_cast<uint8_t>(position.y & (kSubpixels - 1));
  pen.colour = position.colour;
}

[[noreturn]] void Fail(Pen& pen, const Position& position) {
  StorePosition(pen, position);
  RaiseFailure(kIllegalFunctionCall);
}

// Moves by n along the direction, turned, and draws from the pen's pixel to
// the end pixel unless told not to.
void Move(Screen& screen, const Turning& turning, Position& position, Direction direction, int n,
          bool draw, bool move) {
  int32_t nx = 0;
  int32_t ny = 0;
  if (turning.whole_pixels) {
    const int32_t step = turning.sign * n * kSubpixels;
    nx = direction == Direction::kDown ? 0 : step;
    ny = direction == Direction::kAcross ? 0 : step;
  } else {
    // Axis moves leave out the zero component's product, which adds nothing.
    const double count = n;
    switch (direction) {
      case Direction::kAcross:
        nx = RoundHalfEven(count * turning.u256);
        ny = RoundHalfEven(count * turning.m256);
        break;
      case Direction::kDown:
        nx = RoundHalfEven(count * turning.p256);
        ny = RoundHalfEven(count * turning.u256);
        break;
      case Direction::kDiagonal:
        nx = RoundHalfEven(count * turning.u256 + count * turning.p256);
        ny = RoundHalfEven(count * turning.u256 + count * turning.m256);
        break;
    }
  }
  const int32_t end_x = std::clamp(position.x + nx, kPositionMin, kPositionMax);
  const int32_t end_y = std::clamp(position.y + ny, kPositionMin, kPositionMax);
  if (draw) {
    DrawLine(screen, static_cast<int16_t>(position.x >> kFractionBits),
             static_cast<int16_t>(position.y >> kFractionBits),
             static_cast<int16_t>(end_x >> kFractionBits),
             static_cast<int16_t>(end_y >> kFractionBits), position.colour);
  }
  if (move) {
    position.x = end_x;
    position.y = end_y;
  }
}

}  // namespace

void RunTurtle(Graphics& graphics, std::string_view commands) {
  graphics.RequireGraphicsMode();
  Pen& pen = graphics.pen();
  Screen& screen = graphics.screen();
  Position position = LoadPosition(pen);
  Turning turning = Turning::Of(pen.turn);
  const auto* at = reinterpret_cast<Cursor>(commands.data());
  const Cursor end = at + commands.size();
  const auto read_number = [&] {
    const Number number = ReadNumber(at, end);
    if (!number.fits) Fail(pen, position);
    at = number.next;
    return number.value;
  };
  // A move's count: 1 when a letter or the end follows, left unread.
  const auto read_count = [&] {
    at = SkipBlanks(at, end);
    return at == end || IsLetter(*at) ? 1 : read_number();
  };
  bool no_draw = false;
  bool no_move = false;
  for (at = SkipBlanks(at, end); at != end; at = SkipBlanks(at, end)) {
    Direction direction = Direction::kAcross;
    int n = 0;
    switch (ToUpper(*at++)) {
      case 'B':
        no_draw = true;
        continue;
      case 'N':
        no_move = true;
        continue;
      case 'C': {
        at = SkipBlanks(at, end);
        if (at == end || IsLetter(*at)) Fail(pen, position);
        const int low_bits = read_number() & 0xFF;
        position.colour = static_cast<uint8_t>(std::min(low_bits, int{kHighestColour}));
        continue;
      }
      case 'T': {
        at = SkipBlanks(at, end);
        if (at == end || ToUpper(*at) != 'A') Fail(pen, position);
        at = SkipBlanks(at + 1, end);
        if (at == end) Fail(pen, position);
        int degrees = read_number();
        if (degrees < 0) degrees += kFullTurn_deg;
        if (degrees < 0 || degrees > kFullTurn_deg) Fail(pen, position);
        pen.turn = TurnAngle::FromDegrees(degrees);
        turning = Turning::Of(pen.turn);
        continue;
      }
      case 'U':
        direction = Direction::kDown;
        n = -read_count();
        break;
      case 'D':
        direction = Direction::kDown;
        n = read_count();
        break;
      case 'L':
        n = -read_count();
        break;
      case 'R':
        n = read_count();
        break;
      case 'F':
        direction = Direction::kDiagonal;
        n = read_count();
        break;
      default:
        Fail(pen, position);
    }
    Move(screen, turning, position, direction, n, !no_draw, !no_move);
    no_draw = false;
    no_move = false;
  }
  StorePosition(pen, position);
}

}  // namespace kaleidoscope
