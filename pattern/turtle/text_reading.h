// Reading a turtle text: its numbers, and the interpreter that runs its
// commands, with the lines of its moves going to a sink, or, for compiling,
// every command going to the sink as it is read.
//
//   Interpret(graphics.pen(), "c3 r2 bd", lines);   // lines.Line(...) twice
//
// A sink for running (Lines::kCompiles false) is a sink of lines
// (pattern/turtle/pen_moves.h) with Fail, which ends the run where RunTurtle
// fails; one for compiling (kCompiles true) has Add, which takes each command
// as it is read, and Fail, which marks where the text fails.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "pattern/turtle/command_classes.h"
#include "pattern/turtle/pen_moves.h"
#include "platform/graphics/pen.h"

namespace kaleidoscope::turtle_engine {

inline constexpr int kNumberMin = -32768;
inline constexpr int kNumberMax = 32767;
inline constexpr int kFullTurn_deg = 360;
inline constexpr uint8_t kHighestColour = 15;

using Cursor = const unsigned char*;

// Moves `at` over blanks and tabs; the class of the character it then stands
// on, or kEndOfText.
inline CharClass SkipToClass(Cursor& at, Cursor end) {
  for (; at != end; ++at) {
    const CharClass found = kCharClasses[*at];
    if (found != kBlank) return found;
  }
  return kEndOfText;
}

// The value of a decimal digit character, or 10 or more for any other.
inline unsigned DigitValue(unsigned char c) { return static_cast<unsigned>(c) - unsigned{'0'}; }

// Reads on over digits and blanks, adding the digits to `magnitude`, up to the
// first other character; false as soon as the magnitude passes 32768, which
// no 16-bit number has.
inline bool ContinueNumber(Cursor& at, Cursor end, int& magnitude) {
  for (; at != end; ++at) {
    const unsigned digit = DigitValue(*at);
    if (digit < 10) {
      magnitude = magnitude * 10 + static_cast<int>(digit);
      if (magnitude > -kNumberMin) return false;
    } else if (kCharClasses[*at] != kBlank) {
      break;
    }
  }
  return true;
}

// The colour command's value: the low 8 bits of n, above 15 giving 15.
inline uint8_t ColourOf(int n) {
  return static_cast<uint8_t>(std::min(n & 0xFF, int{kHighestColour}));
}

// The interpreter, with the lines of its moves going to `lines`; or, when
// Lines::kCompiles, with every command going to `lines` as it is read, the
// pen left alone.
template <typename Lines>
[[gnu::always_inline]] inline void Interpret(Pen& pen, std::string_view commands, Lines& lines) {
  Position position{};
  Turning turning;
  if constexpr (!Lines::kCompiles) {
    position = LoadPosition(pen);
    turning.Prepare(pen.turn);
  }
  auto at = reinterpret_cast<Cursor>(commands.data());
  const Cursor end = at + commands.size();
  // Where the count's quick form stops: it reads kLookahead characters from
  // just after a letter, so the letter must stand before this point.
  constexpr std::size_t kLookahead = 4;
  const Cursor quick_end = commands.size() >= kLookahead ? end - (kLookahead - 1) : at;
  uint8_t prefixes = 0;
  // Every command ends with `at` on the next non-blank character and `next`
  // holding its class, which is the next command.
  CharClass next = SkipToClass(at, end);
  for (;;) {
    const CharClass command = next;
    // C and the moves, nearly every command, need one test here; the end of
    // the text, B and the rest are told apart behind it.
    if (command < kLetterC) [[unlikely]] {
      if (command == kEndOfText) break;
      ++at;
      if (command == kLetterB) {
        prefixes |= kNoDraw;
        next = SkipToClass(at, end);
        continue;
      }
      if (command == kLetterN) {
        prefixes |= kNoMove;
        next = SkipToClass(at, end);
        continue;
      }
      if (command != kLetterT) return lines.Fail(pen, position);
      if (SkipToClass(at, end) != kLetterA) return lines.Fail(pen, position);
      ++at;
      if (SkipToClass(at, end) == kEndOfText) return lines.Fail(pen, position);
    } else {
      ++at;
    }

    // The count. The program writes one or two digits right after the letter,
    // then at most one blank; that form is read first, with four characters of
    // lookahead (two digits, a blank, the next command) so that no read passes
    // the end, and only a digit or blank after it sends the reading on.
    // Otherwise: 1 for a move and 0 for a turn angle when a letter or the end
    // follows; else any "+" signs or one "-", then digits, with blanks allowed
    // anywhere among them, no digits reading as 0. The first other character is
    // the next command.
    int n = 0;
    unsigned digit = 0;
    if (at < quick_end && (digit = DigitValue(at[0])) < 10) {
      n = static_cast<int>(digit);
      ++at;
      if ((digit = DigitValue(*at)) < 10) {
        n = n * 10 + static_cast<int>(digit);
        ++at;
      }
      if (*at == ' ') ++at;
      next = kCharClasses[*at];
      if (IsBlankOrDigit(next)) [[unlikely]] {
        if (!ContinueNumber(at, end, n) || n > kNumberMax) return lines.Fail(pen, position);
        next = SkipToClass(at, end);
      }
    } else {
      next = SkipToClass(at, end);
      if (IsLetterOrEnd(next)) {
        if (command == kLetterC) return lines.Fail(pen, position);
        n = command == kLetterT ? 0 : 1;
      } else {
        const bool negative = next == kMinus;
        if (negative) {
          ++at;
        } else {
          for (CharClass sign = next; sign == kPlus; sign = SkipToClass(at, end)) ++at;
        }
        int magnitude = 0;
        if (!ContinueNumber(at, end, magnitude)) return lines.Fail(pen, position);
        n = negative ? -magnitude : magnitude;
        if (n > kNumberMax) return lines.Fail(pen, position);
        next = SkipToClass(at, end);
      }
    }

    if (command >= kFirstMove) [[likely]] {
      if constexpr (Lines::kCompiles) {
        lines.Add(command, prefixes, n);
      } else if (!CarryOutMove(position, turning, command, n, prefixes, lines)) [[unlikely]] {
        return StorePosition(pen, position);
      }
      prefixes = 0;
    } else if (command == kLetterC) {
      if constexpr (Lines::kCompiles) {
        lines.Add(kLetterC, 0, ColourOf(n));
      } else {
        position.colour = ColourOf(n);
      }
    } else {
      const int degrees = n < 0 ? n + kFullTurn_deg : n;
      if (degrees < 0 || degrees > kFullTurn_deg) return lines.Fail(pen, position);
      if constexpr (Lines::kCompiles) {
        lines.Add(kLetterT, 0, degrees);
      } else {
        pen.turn = TurnAngle::FromDegrees(degrees);
        turning.Prepare(pen.turn);
      }
    }
  }
  if constexpr (!Lines::kCompiles) StorePosition(pen, position);
}

}  // namespace kaleidoscope::turtle_engine
