// The lines that turtle texts draw, kept in order, for drawing them once
// they have all run, and again elsewhere.
//
//   const auto program = std::make_unique<TurtleProgram>();      // large: keep one
//   const auto recording = std::make_unique<TurtleRecording>();  // large: keep one
//   program->Clear();
//   recording->Clear();
//   CompileTurtle("c3 r2 c5 r1", *program);
//   Pen pen;                                                  // at (320, 240)
//   RecordTurtleProgram(pen, *program, 0, 1, *recording);     // records
//   recording->size();                                        // 2 lines
//   recording->to_x(0);                                       // 322
//   recording->colour(1);                                     // 5
//
// A line is the one a move hands the line drawer: from the pen's pixel to the
// move's end pixel, both ends included, unclipped. Room is fixed, so adding
// allocates nothing; a recording that ran out of room, or that
// RecordTurtleProgram stopped short, is marked unusable and stays so until
// Clear.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "platform/base/failure.h"

namespace kaleidoscope {

// A line as recorded: its ends, in pixels.
struct RecordedLine {
  int16_t from_x;
  int16_t from_y;
  int16_t to_x;
  int16_t to_y;
};

// A line's colour, as a type of its own: a store through a pointer to it,
// unlike a byte's, cannot change any other object, so that the interpreter
// keeps its state in registers while it records.
enum class LineColour : uint8_t {};

class TurtleRecording {
 public:
  // A tile of the kaleidoscope draws at most 8 x 3,725 runs in 656 texts.
  static constexpr std::size_t kCapacity = 32'768;

  void Clear() {
    size_ = 0;
    reserved_ = 0;
    usable_ = true;
  }
  // The write protocol: Reserve room for `count` lines; only when it returns
  // true, write up to `count` lines from next_line() on, each line's colour at
  // the same place from next_colour() on, and then EndLines with the end of the
  // lines written. False, and the recording unusable, when there is no room.
  bool Reserve(std::size_t count) {
    if (count > kCapacity - size_) usable_ = false;
    reserved_ = usable_ ? count : 0;
    return usable_;
  }
  RecordedLine* next_line() { return lines_.data() + size_; }
  LineColour* next_colour() { return colours_.data() + size_; }
  // Adds the lines written since Reserve, up to `end`: from next_line() to
  // next_line() plus the count reserved, or the program ends with the failure
  // report "Internal error".
  void EndLines(const RecordedLine* end) {
    const RecordedLine* const first = next_line();
    if (end < first || end > first + reserved_) [[unlikely]]
      RaiseFailure(kInternalError);
    size_ += static_cast<std::size_t>(end - first);
    reserved_ = 0;
  }
  void MarkUnusable() { usable_ = false; }

  // False when a text did not fit, or was recorded only in part.
  bool usable() const { return usable_; }
  std::size_t size() const { return size_; }
  const RecordedLine& line(std::size_t line) const { return lines_[line]; }
  int from_x(std::size_t line) const { return lines_[line].from_x; }
  int from_y(std::size_t line) const { return lines_[line].from_y; }
  int to_x(std::size_t line) const { return lines_[line].to_x; }
  int to_y(std::size_t line) const { return lines_[line].to_y; }
  uint8_t colour(std::size_t line) const { return static_cast<uint8_t>(colours_[line]); }

 private:
  std::array<RecordedLine, kCapacity> lines_;
  std::array<LineColour, kCapacity> colours_;
  std::size_t size_ = 0;
  std::size_t reserved_ = 0;
  bool usable_ = true;
};

}  // namespace kaleidoscope
