// How the turtle moves the pen: positions in 1/256 pixel, the turn angle as
// moves use it, and one move carried out, with its line handed to a sink.
// Shared by the text interpreter and the run of compiled commands, so that
// both move alike by construction.
//
//   Position position = LoadPosition(pen);
//   Turning turning;
//   turning.Prepare(pen.turn);
//   CarryOutMove(position, turning, kLetterR, 5, 0, lines);   // lines.Line(...) once
//   StorePosition(pen, position);
//   const MoveVector step = TurnedMove(turning, kLetterD, 1);  // (0, 256) unturned
//
// A sink of lines (`Lines`) has Line and LineApart (the line of a move, and
// of a move under a prefix), Holds (whether a move may end there) and
// MayHoldAtLimits (whether a move that may not is held at the 16-bit limits,
// or stops the run).
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

#include "pattern/turtle/command_classes.h"
#include "platform/base/round_half_even.h"
#include "platform/graphics/pen.h"

namespace kaleidoscope::turtle_engine {

inline constexpr int kSubpixels = 256;
inline constexpr int kFractionBits = 8;
// The pen position in 1/256 pixel whose pixel stays within 16 bits.
inline constexpr int32_t kPositionMin = -32768 * kSubpixels;
inline constexpr int32_t kPositionMax = 32767 * kSubpixels + (kSubpixels - 1);

// The turn angle as moves use it, prepared at the start of a call and at
// every "TA".
struct Turning {
  // No turn, or 0, 180 or 360 degrees: moves are whole pixels, times u, so
  // a unit of count is 256 or -256 in 1/256 pixel; 0 for every other angle.
  // There u is +1 or -1 and the sine is below 5e-8, so the sine's term of a
  // 16-bit count stays below 256 * 32768 * 5e-8 < 0.42 of a 1/256 pixel and
  // the rounding removes it: the result is exactly that of the products. One
  // value, not a flag and a sign, so that the interpreter keeps it in a
  // register.
  int32_t whole_unit = kSubpixels;
  // The factors times 256, which is exact, so x0 * u256 + y0 * p256 is the
  // sum of the exact products rounded once, times 256, as the move needs.
  double u256 = kSubpixels;
  double m256 = 0.0;
  double p256 = 0.0;
  // A move along an axis has x0 or y0 zero, whose product drops out of the sum
  // exactly, so each coordinate is the count times one factor: R (u256,
  // m256), L their negatives, D (p256, u256), U their negatives; negating a
  // factor negates the product exactly. Indexed by move class from
  // kFirstMove; F, along both axes, keeps the two products.
  std::array<double, kMoveClasses> along_x{};
  std::array<double, kMoveClasses> along_y{};

  void Prepare(const TurnAngle& turn) {
    whole_unit = kSubpixels;
    if (!turn.given) return;
    constexpr float kNegligibleSine = 5e-8f;
    if (std::fabs(turn.u) == 1.0f && std::fabs(turn.m) < kNegligibleSine &&
        std::fabs(turn.p) < kNegligibleSine) {
      whole_unit = turn.u > 0 ? kSubpixels : -kSubpixels;
      return;
    }
    whole_unit = 0;
    u256 = kSubpixels * static_cast<double>(turn.u);
    m256 = kSubpixels * static_cast<double>(turn.m);
    p256 = kSubpixels * static_cast<double>(turn.p);
    along_x[kLetterR - kFirstMove] = u256;
    along_y[kLetterR - kFirstMove] = m256;
    along_x[kLetterL - kFirstMove] = -u256;
    along_y[kLetterL - kFirstMove] = -m256;
    along_x[kLetterD - kFirstMove] = p256;
    along_y[kLetterD - kFirstMove] = u256;
    along_x[kLetterU - kFirstMove] = -p256;
    along_y[kLetterU - kFirstMove] = -u256;
  }
};

// The pen's position in 1/256 pixel and its colour, kept in locals while the
// text runs: the moves never read the pen in between, and the pen gets them
// back at the end and before a failure.
struct Position {
  int32_t x;
  int32_t y;
  uint8_t colour;
};

inline Position LoadPosition(const Pen& pen) {
  return {pen.x * kSubpixels + pen.fx, pen.y * kSubpixels + pen.fy, pen.colour};
}

inline void StorePosition(Pen& pen, const Position& position) {
  pen.x = static_cast<int16_t>(position.x >> kFractionBits);
  pen.y = static_cast<int16_t>(position.y >> kFractionBits);
  pen.fx = static_cast<uint8_t>(position.x & (kSubpixels - 1));
  pen.fy = static_cast<uint8_t>(position.y & (kSubpixels - 1));
  pen.colour = position.colour;
}

// Both coordinates within the pen's range, which is the 2^24 positions from
// kPositionMin: offset from there, neither may have a bit at 2^24 or above.
inline bool InPenRange(int32_t x, int32_t y) {
  static_assert(kPositionMax - kPositionMin == (1 << 24) - 1);
  const auto offset_x = static_cast<uint32_t>(x) - static_cast<uint32_t>(kPositionMin);
  const auto offset_y = static_cast<uint32_t>(y) - static_cast<uint32_t>(kPositionMin);
  return ((offset_x | offset_y) >> 24) == 0;
}

inline constexpr uint8_t kNoDraw = 1;  // prefix "B"
inline constexpr uint8_t kNoMove = 2;  // prefix "N"

// How far a move goes, in 1/256 pixel: n times the command's vector, turned.
// It depends on the command, the count and the turn angle alone, not on where
// the pen stands, so a run of moves under one angle can look its vectors up.
struct MoveVector {
  int32_t x = 0;
  int32_t y = 0;
  friend bool operator==(const MoveVector&, const MoveVector&) = default;
};

[[gnu::always_inline]] inline MoveVector TurnedMove(const Turning& turning, CharClass command,
                                                    int n) {
  if (turning.whole_unit != 0) {
    return {kMoveX[command] * n * turning.whole_unit, kMoveY[command] * n * turning.whole_unit};
  }
  if (command != kLetterF) [[likely]] {
    return {RoundHalfEvenToInt32(n * turning.along_x[command - kFirstMove]),
            RoundHalfEvenToInt32(n * turning.along_y[command - kFirstMove])};
  }
  return {RoundHalfEvenToInt32(n * turning.u256 + n * turning.p256),
          RoundHalfEvenToInt32(n * turning.u256 + n * turning.m256)};
}

// Carries out a move by n times the command's vector, turned and in 1/256
// pixel, with the prefixes that came before it: false when the lines stop the
// interpretation instead of holding the move at the 16-bit limits.
template <typename Lines>
[[gnu::always_inline]] inline bool CarryOutMove(Position& position, const Turning& turning,
                                                CharClass command, int n, uint8_t prefixes,
                                                Lines& lines) {
  const MoveVector move = TurnedMove(turning, command, n);
  int32_t end_x = position.x + move.x;
  int32_t end_y = position.y + move.y;
  if (!lines.Holds(end_x, end_y)) [[unlikely]] {
    if (!lines.MayHoldAtLimits()) return false;
    end_x = std::clamp(end_x, kPositionMin, kPositionMax);
    end_y = std::clamp(end_y, kPositionMin, kPositionMax);
  }
  const int from_x = position.x >> kFractionBits;
  const int from_y = position.y >> kFractionBits;
  const int to_x = end_x >> kFractionBits;
  const int to_y = end_y >> kFractionBits;
  if (prefixes == 0) [[likely]] {
    lines.Line(from_x, from_y, to_x, to_y, position.colour);
    position.x = end_x;
    position.y = end_y;
  } else {
    if ((prefixes & kNoDraw) == 0) lines.LineApart(from_x, from_y, to_x, to_y, position.colour);
    if ((prefixes & kNoMove) == 0) {
      position.x = end_x;
      position.y = end_y;
    }
  }
  return true;
}

}  // namespace kaleidoscope::turtle_engine
