// What each character of a turtle text is to the interpreter, and the moves'
// vectors, for the interpreters of pattern/turtle/text_reading.h and
// pattern/footprint/record_turtle_program.cpp.
//
//   CharClass c = kCharClasses['r'];   // kLetterR, as for 'R'
//   if (c >= kFirstMove) Use(kMoveX[c], kMoveY[c]);   // 1, 0
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace kaleidoscope::turtle_engine {

// What a character is to the interpreter. A letter has the same class in
// either case. The letters come last, after the end of the text, so that
// "a letter or the end" is one comparison, and the letters that take a count
// in the program's strings (C and the moves) come last of all, so that telling
// them from the rest is one comparison too.
enum CharClass : uint8_t {
  kOther,
  kBlank,  // blank or tab: skipped everywhere
  kDigit,
  kPlus,
  kMinus,
  kEndOfText,  // not a character: where the text ends
  kOtherLetter,
  kLetterA,
  kLetterB,
  kLetterN,
  kLetterT,
  kLetterC,
  kFirstMove,  // the moves, together
  kLetterD = kFirstMove,
  kLetterF,
  kLetterL,
  kLetterR,
  kLetterU,
  kLastMove = kLetterU,
};
inline constexpr std::size_t kMoveClasses = kLastMove - kFirstMove + 1;

// The letters with a class of their own, in the order of their classes.
inline constexpr std::string_view kClassedLetters = "ABNTCDFLRU";
inline constexpr CharClass kFirstClassedLetter = kLetterA;

constexpr std::array<CharClass, 256> MakeCharClasses() {
  std::array<CharClass, 256> classes{};
  classes[' '] = kBlank;
  classes['\t'] = kBlank;
  classes['+'] = kPlus;
  classes['-'] = kMinus;
  for (std::size_t c = '0'; c <= '9'; ++c) classes[c] = kDigit;
  for (std::size_t c = 'A'; c <= 'Z'; ++c) {
    const std::size_t index = kClassedLetters.find(static_cast<char>(c));
    const auto letter = index == std::string_view::npos
                            ? kOtherLetter
                            : static_cast<CharClass>(kFirstClassedLetter + index);
    classes[c] = letter;
    classes[c - 'A' + 'a'] = letter;
  }
  return classes;
}

inline constexpr std::array<CharClass, 256> kCharClasses = MakeCharClasses();

inline bool IsLetterOrEnd(CharClass c) { return c >= kEndOfText; }
inline bool IsBlankOrDigit(CharClass c) { return c == kBlank || c == kDigit; }

// The move vectors per unit of count, by command class: U (0,-1), D (0,1),
// L (-1,0), R (1,0), F (1,1).
constexpr std::array<int8_t, kLastMove + 1> MakeMoveAxis(bool vertical) {
  std::array<int8_t, kLastMove + 1> axis{};
  axis[kLetterU] = vertical ? -1 : 0;
  axis[kLetterD] = vertical ? 1 : 0;
  axis[kLetterL] = vertical ? 0 : -1;
  axis[kLetterR] = vertical ? 0 : 1;
  axis[kLetterF] = 1;
  return axis;
}
inline constexpr std::array<int8_t, kLastMove + 1> kMoveX = MakeMoveAxis(false);
inline constexpr std::array<int8_t, kLastMove + 1> kMoveY = MakeMoveAxis(true);

}  // namespace kaleidoscope::turtle_engine
