// Turtle texts read once, for running again and again from other pens: each
// text's commands as the interpreter reads them, with the counts already
// parsed, in texts of their own.
//
//   const auto program = std::make_unique<TurtleProgram>();  // large: keep one
//   program->Clear();
//   CompileTurtle("c3 r2 bd", *program);   // text 0: two commands, "c3 r2" and "bd"
//   CompileTurtle("TA60 r5", *program);    // text 1: two
//   RecordTurtleProgram(pen, *program, 0, 2, recording);  // as RunTurtle on both
//
// A command is a move (its letter's class, the "B" and "N" prefixes before it
// and its count), a colour (the value the pen takes, 0 to 15) or a turn angle
// (0 to 360 degrees). A colour right before a move, as in nearly every run of
// the tiling's rows, travels with the move, which sets it first: the two are
// read as one. Reading a text does not depend on the pen: the counts,
// the prefixes and every failure but a move held at the 16-bit limits come
// from the characters alone, so running the commands does what running the
// text does. A text that fails keeps the commands before the failure and is
// marked as failing there. Room is fixed, so adding allocates nothing; a
// program that ran out of room is marked unusable and stays so until Clear.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/base/failure.h"

namespace kaleidoscope {

struct TurtleCommand {
  uint8_t kind;      // the interpreter's class of the command's letter
  uint8_t prefixes;  // for a move: bit 0 "B" (draw nothing), bit 1 "N" (stay)
  // For a move, the pen's colour before it is (colour & keep_colour) |
  // set_colour: keep_colour 0xFF and set_colour 0 keep it, keep_colour 0 sets
  // it, without a branch.
  uint8_t keep_colour;
  uint8_t set_colour;
  int16_t value;  // a move's count, the colour, or the degrees
};

class TurtleProgram {
 public:
  // A tile's two tables of 81 row strings and its eight turns have at most
  // 2 x 7,774 + 16 commands.
  static constexpr std::size_t kCapacity = 32'768;
  static constexpr std::size_t kTextCapacity = 256;

  void Clear() {
    size_ = 0;
    texts_ = 0;
    usable_ = true;
  }
  // The write protocol: write up to room() commands from next_command() on,
  // then EndText with the end of the commands written.
  TurtleCommand* next_command() { return commands_.data() + size_; }
  std::size_t room() const { return kCapacity - size_; }
  // Closes the text of the commands written since the last one, up to `end`,
  // `failed` when it ended in a failure. `end` lies from next_command() to
  // next_command() + room(), or the program ends with the failure report
  // "Internal error". Out of room for texts, the program becomes unusable.
  void EndText(const TurtleCommand* end, bool failed) {
    const TurtleCommand* const first = next_command();
    if (end < first || end > first + room()) [[unlikely]]
      RaiseFailure(kInternalError);
    if (texts_ == kTextCapacity) {
      usable_ = false;
      return;
    }
    size_ = static_cast<std::size_t>(end - commands_.data());
    text_end_[texts_] = static_cast<uint32_t>(size_);
    text_failed_[texts_++] = failed;
  }
  void MarkUnusable() { usable_ = false; }

  // False when a text did not fit.
  bool usable() const { return usable_; }
  std::size_t texts() const { return texts_; }
  // Text k, below texts(), holds the commands from text_begin(k) to text_end(k).
  const TurtleCommand* text_begin(std::size_t text) const {
    return commands_.data() + (text == 0 ? 0 : text_end_[text - 1]);
  }
  const TurtleCommand* text_end(std::size_t text) const {
    return commands_.data() + text_end_[text];
  }
  bool text_failed(std::size_t text) const { return text_failed_[text]; }

 private:
  std::array<TurtleCommand, kCapacity> commands_;
  std::array<uint32_t, kTextCapacity> text_end_;
  std::array<bool, kTextCapacity> text_failed_;
  std::size_t size_ = 0;
  std::size_t texts_ = 0;
  bool usable_ = true;
};

// Adds `commands` to `program` as a text of its own; a text on which
// RunTurtle would fail keeps the commands before the failure and is marked as
// failing. False, and the program unusable, when the commands did not fit.
bool CompileTurtle(std::string_view commands, TurtleProgram& program);

}  // namespace kaleidoscope
