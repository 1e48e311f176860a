// The lines that turtle texts drew, kept in order, for drawing them again
// elsewhere: the lines of each text form a group.
//
//   const auto recording = std::make_unique<TurtleRecording>();  // large: keep one
//   recording->Clear();
//   Pen pen;                                              // at (320, 240)
//   RecordTurtle(pen, screen, "c3 r2 c5 r1", *recording); // draws, and records a group
//   recording->size();                                    // 2 lines
//   recording->to_x(0);                                   // 322
//   recording->colour(1);                                 // 5
//   recording->group_end(0);                              // 2
//
// A line is the one a move hands the line drawer: from the pen's pixel to the
// move's end pixel, both ends included, unclipped. Room is fixed, so adding
// allocates nothing; a recording that ran out of room, or that RecordTurtle
// stopped short, is marked unusable and stays so until Clear.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

namespace kaleidoscope {

// A box of pixels, both edges included; empty when left > right.
struct PixelBox {
  int left = 1;
  int right = 0;
  int top = 1;
  int bottom = 0;

  bool empty() const { return left > right; }
  // The smallest box around both; an empty box adds nothing.
  friend PixelBox Union(const PixelBox& a, const PixelBox& b) {
    if (a.empty()) return b;
    if (b.empty()) return a;
    return {std::min(a.left, b.left), std::max(a.right, b.right), std::min(a.top, b.top),
            std::max(a.bottom, b.bottom)};
  }
  friend bool operator==(const PixelBox&, const PixelBox&) = default;
};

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
  static constexpr std::size_t kGroupCapacity = 1'024;

  void Clear() {
    size_ = 0;
    groups_ = 0;
    usable_ = true;
  }
  // Room for `count` more lines, or the recording is marked unusable.
  bool Reserve(std::size_t count) {
    if (count > kCapacity - size_) usable_ = false;
    return usable_;
  }
  // The next line's place; Reserve has made room for it.
  RecordedLine* next_line() { return lines_.data() + size_; }
  LineColour* next_colour() { return colours_.data() + size_; }
  // Closes the group of the lines written since the last one, up to `end`.
  void EndGroup(const RecordedLine* end) {
    size_ = static_cast<std::size_t>(end - lines_.data());
    if (groups_ == kGroupCapacity) {
      usable_ = false;
      return;
    }
    group_end_[groups_++] = static_cast<uint32_t>(size_);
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
  PixelBox line_box(std::size_t line) const {
    const RecordedLine& l = lines_[line];
    return {std::min(l.from_x, l.to_x), std::max(l.from_x, l.to_x), std::min(l.from_y, l.to_y),
            std::max(l.from_y, l.to_y)};
  }
  // Group k holds the lines from group_begin(k) to group_end(k).
  std::size_t groups() const { return groups_; }
  std::size_t group_begin(std::size_t group) const {
    return group == 0 ? 0 : group_end_[group - 1];
  }
  std::size_t group_end(std::size_t group) const { return group_end_[group]; }

 private:
  std::array<RecordedLine, kCapacity> lines_;
  std::array<LineColour, kCapacity> colours_;
  std::array<uint32_t, kGroupCapacity> group_end_;
  std::size_t size_ = 0;
  std::size_t groups_ = 0;
  bool usable_ = true;
};

}  // namespace kaleidoscope
