#include "pattern/turtle.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string_view>

#include "platform/base/failure.h"
#include "platform/base/round_half_even.h"
#include "platform/graphics/line.h"

namespace kaleidoscope {

namespace {

constexpr int kSubpixels = 256;
constexpr int kFractionBits = 8;
constexpr int kNumberMin = -32768;
constexpr int kNumberMax = 32767;
// The pen position in 1/256 pixel whose pixel stays within 16 bits.
constexpr int32_t kPositionMin = -32768 * kSubpixels;
constexpr int32_t kPositionMax = 32767 * kSubpixels + (kSubpixels - 1);
constexpr int kFullTurn_deg = 360;
constexpr uint8_t kHighestColour = 15;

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
constexpr std::size_t kMoveClasses = kLastMove - kFirstMove + 1;

// The letters with a class of their own, in the order of their classes.
constexpr std::string_view kClassedLetters = "ABNTCDFLRU";
constexpr CharClass kFirstClassedLetter = kLetterA;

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

constexpr std::array<CharClass, 256> kCharClasses = MakeCharClasses();

bool IsLetterOrEnd(CharClass c) { return c >= kEndOfText; }
bool IsBlankOrDigit(CharClass c) { return c == kBlank || c == kDigit; }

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
constexpr std::array<int8_t, kLastMove + 1> kMoveX = MakeMoveAxis(false);
constexpr std::array<int8_t, kLastMove + 1> kMoveY = MakeMoveAxis(true);

using Cursor = const unsigned char*;

// Moves `at` over blanks and tabs; the class of the character it then stands
// on, or kEndOfText.
CharClass SkipToClass(Cursor& at, Cursor end) {
  for (; at != end; ++at) {
    const CharClass found = kCharClasses[*at];
    if (found != kBlank) return found;
  }
  return kEndOfText;
}

// The value of a decimal digit character, or 10 or more for any other.
unsigned DigitValue(unsigned char c) { return static_cast<unsigned>(c) - unsigned{'0'}; }

// Reads on over digits and blanks, adding the digits to `magnitude`, up to the
// first other character; false as soon as the magnitude passes 32768, which
// no 16-bit number has.
bool ContinueNumber(Cursor& at, Cursor end, int& magnitude) {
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

// Both coordinates within the pen's range, which is the 2^24 positions from
// kPositionMin: offset from there, neither may have a bit at 2^24 or above.
bool InPenRange(int32_t x, int32_t y) {
  static_assert(kPositionMax - kPositionMin == (1 << 24) - 1);
  const auto offset_x = static_cast<uint32_t>(x) - static_cast<uint32_t>(kPositionMin);
  const auto offset_y = static_cast<uint32_t>(y) - static_cast<uint32_t>(kPositionMin);
  return ((offset_x | offset_y) >> 24) == 0;
}

// Where the lines of the moves go: onto the screen, for RunTurtle.
class OntoScreen {
 public:
  static constexpr bool kCompiles = false;

  explicit OntoScreen(Screen& screen) : screen_(screen) {}

  void Line(int from_x, int from_y, int to_x, int to_y, uint8_t colour) {
    DrawLine(screen_, from_x, from_y, to_x, to_y, colour);
  }
  // The line of a move under "N": rare, so drawn by a call rather than by a
  // second inlined copy of the line drawer.
  [[gnu::noinline]] void LineApart(int from_x, int from_y, int to_x, int to_y, uint8_t colour) {
    DrawLine(screen_, from_x, from_y, to_x, to_y, colour);
  }
  // A move that the 16-bit pixels hold back is carried out, held.
  static bool Holds(int32_t x, int32_t y) { return InPenRange(x, y); }
  static bool MayHoldAtLimits() { return true; }
  // The position by value: were its address to escape here, every pixel store
  // of the line drawer (a byte store, which may alias anything) would force the
  // colour to be read back from memory.
  [[noreturn]] static void Fail(Pen& pen, Position position) {
    StorePosition(pen, position);
    RaiseFailure(kIllegalFunctionCall);
  }

 private:
  Screen& screen_;
};

// Where the lines go for RecordTurtleProgram: into the recording, to be
// drawn once the run ends; the run ends where RunTurtle would hold a move at
// the limits.
class IntoRecording {
 public:
  explicit IntoRecording(TurtleRecording& recording)
      : recording_(recording),
        next_(recording.next_line()),
        next_colour_(recording.next_colour()) {}

  void Line(int from_x, int from_y, int to_x, int to_y, uint8_t colour) {
    *next_++ = {static_cast<int16_t>(from_x), static_cast<int16_t>(from_y),
                static_cast<int16_t>(to_x), static_cast<int16_t>(to_y)};
    *next_colour_++ = static_cast<LineColour>(colour);
  }
  void LineApart(int from_x, int from_y, int to_x, int to_y, uint8_t colour) {
    Line(from_x, from_y, to_x, to_y, colour);
  }
  // Recorded texts run again from elsewhere, up to kRecordReach_px away, and
  // must not meet the limits there either: the pen stays this far inside them.
  static bool Holds(int32_t x, int32_t y) {
    constexpr int32_t kInside = (kPositionMax + 1) / 2;
    static_assert(kInside / kSubpixels >= kRecordReach_px);
    return x >= -kInside && x < kInside && y >= -kInside && y < kInside;
  }
  bool MayHoldAtLimits() {
    recording_.MarkUnusable();
    return false;
  }
  const RecordedLine* end() const { return next_; }

 private:
  TurtleRecording& recording_;
  RecordedLine* next_;
  LineColour* next_colour_;
};

constexpr uint8_t kNoDraw = 1;  // prefix "B"
constexpr uint8_t kNoMove = 2;  // prefix "N"

// Carries out a move by n times the command's vector, turned and in 1/256
// pixel, with the prefixes that came before it: false when the lines stop the
// interpretation instead of holding the move at the 16-bit limits.
template <typename Lines>
[[gnu::always_inline]] inline bool CarryOutMove(Position& position, const Turning& turning,
                                                CharClass command, int n, uint8_t prefixes,
                                                Lines& lines) {
  int32_t nx = 0;
  int32_t ny = 0;
  if (turning.whole_unit != 0) {
    nx = kMoveX[command] * n * turning.whole_unit;
    ny = kMoveY[command] * n * turning.whole_unit;
  } else if (command != kLetterF) [[likely]] {
    nx = RoundHalfEvenToInt32(n * turning.along_x[command - kFirstMove]);
    ny = RoundHalfEvenToInt32(n * turning.along_y[command - kFirstMove]);
  } else {
    nx = RoundHalfEvenToInt32(n * turning.u256 + n * turning.p256);
    ny = RoundHalfEvenToInt32(n * turning.u256 + n * turning.m256);
  }
  int32_t end_x = position.x + nx;
  int32_t end_y = position.y + ny;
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

// The colour command's value: the low 8 bits of n, above 15 giving 15.
uint8_t ColourOf(int n) { return static_cast<uint8_t>(std::min(n & 0xFF, int{kHighestColour})); }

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

// Where the commands go when a text is compiled: into the program.
class IntoProgram {
 public:
  static constexpr bool kCompiles = true;

  explicit IntoProgram(TurtleProgram& program)
      : next_(program.next_command()), room_end_(next_ + program.room()) {}

  void Add(CharClass kind, uint8_t prefixes, int value) {
    constexpr uint8_t kKeep = 0xFF;
    if (kind >= kFirstMove && colour_before_) {
      // The colour just added takes the move in its place.
      const auto colour = static_cast<uint8_t>(next_[-1].value);
      next_[-1] = {static_cast<uint8_t>(kind), prefixes, 0, colour, static_cast<int16_t>(value)};
      colour_before_ = false;
      return;
    }
    if (next_ == room_end_) [[unlikely]] {
      out_of_room_ = true;
      return;
    }
    *next_++ = {static_cast<uint8_t>(kind), prefixes, kKeep, 0, static_cast<int16_t>(value)};
    colour_before_ = kind == kLetterC;
  }
  void Fail(Pen&, Position) { failed_ = true; }
  const TurtleCommand* end() const { return next_; }
  bool failed() const { return failed_; }
  bool out_of_room() const { return out_of_room_; }

 private:
  TurtleCommand* next_;
  TurtleCommand* room_end_;
  // The last command added is a colour.
  bool colour_before_ = false;
  bool failed_ = false;
  bool out_of_room_ = false;
};

}  // namespace

void RunTurtle(Graphics& graphics, std::string_view commands) {
  graphics.RequireGraphicsMode();
  OntoScreen lines(graphics.screen());
  Interpret(graphics.pen(), commands, lines);
}

bool MovesUnturned(const TurnAngle& turn) {
  Turning turning;
  turning.Prepare(turn);
  return turning.whole_unit == kSubpixels;
}

bool MayTurn(std::string_view commands) {
  return commands.find('T') != std::string_view::npos ||
         commands.find('t') != std::string_view::npos;
}

bool CompileTurtle(std::string_view commands, TurtleProgram& program) {
  if (!program.usable()) return false;
  IntoProgram into(program);
  Pen unused;
  Interpret(unused, commands, into);
  if (into.out_of_room()) {
    program.MarkUnusable();
    return false;
  }
  program.EndText(into.end(), into.failed());
  return program.usable();
}

namespace {

// Where the lines go for MoveTurtleProgram: nowhere. The run ends where
// RecordTurtleProgram's would.
class Nowhere {
 public:
  explicit Nowhere(TurtleRecording& recording) : recording_(recording) {}

  void Line(int, int, int, int, uint8_t) {}
  void LineApart(int, int, int, int, uint8_t) {}
  static bool Holds(int32_t x, int32_t y) { return IntoRecording::Holds(x, y); }
  bool MayHoldAtLimits() {
    recording_.MarkUnusable();
    return false;
  }

 private:
  TurtleRecording& recording_;
};

// Runs texts first_text to end_text - 1 of `program` with the lines going to
// `lines`, which RecordTurtleProgram then adds to the recording.
template <typename Lines>
bool RunCompiledTexts(Pen& pen, const TurtleProgram& program, std::size_t first_text,
                      std::size_t end_text, TurtleRecording& recording, Lines& lines) {
  Position position = LoadPosition(pen);
  Turning turning;
  turning.Prepare(pen.turn);
  for (std::size_t text = first_text; text < end_text; ++text) {
    const TurtleCommand* const end = program.text_end(text);
    for (const TurtleCommand* command = program.text_begin(text); command != end; ++command) {
      const auto kind = static_cast<CharClass>(command->kind);
      if (kind >= kFirstMove) [[likely]] {
        position.colour = (position.colour & command->keep_colour) | command->set_colour;
        if (!CarryOutMove(position, turning, kind, command->value, command->prefixes, lines))
            [[unlikely]] {
          StorePosition(pen, position);
          return false;
        }
      } else if (kind == kLetterC) {
        position.colour = static_cast<uint8_t>(command->value);
      } else {
        pen.turn = TurnAngle::FromDegrees(command->value);
        turning.Prepare(pen.turn);
      }
    }
    if (program.text_failed(text)) {
      StorePosition(pen, position);
      recording.MarkUnusable();
      return false;
    }
  }
  StorePosition(pen, position);
  return recording.usable();
}

}  // namespace

bool RecordTurtleProgram(Pen& pen, Screen& screen, const TurtleProgram& program,
                         std::size_t first_text, std::size_t end_text, TurtleRecording& recording) {
  if (!program.usable()) {
    recording.MarkUnusable();
    return false;
  }
  if (first_text == end_text) return recording.usable();
  // Every line is a move's.
  const auto commands =
      static_cast<std::size_t>(program.text_end(end_text - 1) - program.text_begin(first_text));
  if (!recording.Reserve(commands)) return false;
  // The lines are drawn after the run rather than as it goes: each loop then
  // keeps its own state in registers, and the screen gets the same lines in
  // the same order.
  const std::size_t first_line = recording.size();
  IntoRecording lines(recording);
  const bool usable = RunCompiledTexts(pen, program, first_text, end_text, recording, lines);
  recording.EndLines(lines.end());
  // The end read once: a pixel's store, a byte's, could change the recording.
  const std::size_t end_line = recording.size();
  for (std::size_t line = first_line; line < end_line; ++line) {
    const RecordedLine& l = recording.line(line);
    DrawLine(screen, l.from_x, l.from_y, l.to_x, l.to_y, recording.colour(line));
  }
  return usable;
}

bool MoveTurtleProgram(Pen& pen, const TurtleProgram& program, std::size_t first_text,
                       std::size_t end_text, TurtleRecording& recording) {
  if (!program.usable()) {
    recording.MarkUnusable();
    return false;
  }
  if (!recording.usable()) return false;
  Nowhere lines(recording);
  return RunCompiledTexts(pen, program, first_text, end_text, recording, lines);
}

}  // namespace kaleidoscope
