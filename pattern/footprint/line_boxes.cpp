/*
 * Measures a recording's lines into one array per box side and then puts a box around each eight
 * of them, so that a query can pass over eight lines at one look. The line boxes and their padding
 * must be in place before the block boxes, which are made from them.
 */
#include "pattern/footprint/line_boxes.h"

#include <algorithm>
#include <cstdint>

namespace kaleidoscope::footprint {

PixelBox LineBoxes::Take(const TurtleRecording& recording, const PixelBox& around) {
  const std::size_t lines = recording.size();
  // Starting from `around`, a recording without lines gives `around` back.
  int left = around.left, right = around.right, top = around.top, bottom = around.bottom;
  for (std::size_t line = 0; line < lines; ++line) {
    const RecordedLine& l = recording.line(line);
    const int16_t line_left = std::min(l.from_x, l.to_x), line_right = std::max(l.from_x, l.to_x);
    const int16_t line_top = std::min(l.from_y, l.to_y), line_bottom = std::max(l.from_y, l.to_y);
    lines_.left[line] = line_left;
    lines_.right[line] = line_right;
    lines_.top[line] = line_top;
    lines_.bottom[line] = line_bottom;
    left = std::min(left, int{line_left});
    right = std::max(right, int{line_right});
    top = std::min(top, int{line_top});
    bottom = std::max(bottom, int{line_bottom});
  }
  // Past the last line, boxes that meet nothing: left above right.
  const std::size_t blocks = (lines + kLanes - 1) / kLanes;
  for (std::size_t line = lines; line < blocks * kLanes; ++line) {
    // These are also the values the block's minimum and maximum start from, so padding never
    // widens a block's box.
    lines_.left[line] = lines_.top[line] = INT16_MAX;
    lines_.right[line] = lines_.bottom[line] = INT16_MIN;
  }
  // Ten lines make 2 blocks, and blocks 2 to 9 are written empty, since a query loads eight block
  // boxes at once and would otherwise meet those of an earlier, longer recording.
  for (std::size_t block = 0; block < blocks + kLanes; ++block) {
    int16_t block_left = INT16_MAX, block_right = INT16_MIN;
    int16_t block_top = INT16_MAX, block_bottom = INT16_MIN;
    for (std::size_t line = block * kLanes; block < blocks && line < (block + 1) * kLanes; ++line) {
      block_left = std::min(block_left, lines_.left[line]);
      block_right = std::max(block_right, lines_.right[line]);
      block_top = std::min(block_top, lines_.top[line]);
      block_bottom = std::max(block_bottom, lines_.bottom[line]);
    }
    blocks_.left[block] = block_left;
    blocks_.right[block] = block_right;
    blocks_.top[block] = block_top;
    blocks_.bottom[block] = block_bottom;
  }
  count_ = lines;
  return {left, right, top, bottom};
}

}  // namespace kaleidoscope::footprint
