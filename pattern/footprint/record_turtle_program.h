// Running a compiled program (pattern/footprint/turtle_program.h) as RunTurtle
// runs its texts, on a pen of the caller's, keeping the lines: the recording
// of a tile that is then placed at every centre.
//
//   Pen pen;                                               // at (320, 240)
//   RecordTurtleProgram(pen, *program, 0, 2, *recording);  // texts 0 and 1
//   MoveTurtleProgram(pen, *program, 2, 3, *recording);    // text 2, the pen alone
//   footprint::DrawRecording(screen, *recording, 0, recording->size());   // what they drew
//
// Every move's line goes to the recording as the line drawer would get it;
// nothing is drawn until the caller draws the recording, whose lines are in
// the order the texts drew them.
#pragma once

#include <cstddef>
#include <cstdint>

#include "pattern/footprint/turtle_program.h"
#include "pattern/footprint/turtle_recording.h"
#include "pattern/turtle/pen_moves.h"
#include "platform/graphics/pen.h"

namespace kaleidoscope {

// How far from where they were recorded a recording's texts may run again.
inline constexpr int kRecordReach_px = 16'384;

// Whether a move of a recording may end at (x, y), in 1/256 pixel: the pen
// stays this far inside the 16-bit limits, so that the same texts run again
// up to kRecordReach_px away never meet them.
inline bool WithinRecordReach(int32_t x, int32_t y) {
  constexpr int32_t kInside = (turtle_engine::kPositionMax + 1) / 2;
  static_assert(kInside / turtle_engine::kSubpixels >= kRecordReach_px);
  return x >= -kInside && x < kInside && y >= -kInside && y < kInside;
}

// As RunTurtle running texts first_text to end_text - 1 of `program` in
// turn, with `pen` in place of the graphics' own, adding the lines it hands
// the line drawer to `recording`, in order, and drawing none. Where RunTurtle
// would fail, or a move would end within kRecordReach_px of the 16-bit
// limits, it stops instead, leaving the pen as RunTurtle would have left it
// before that command, and marks the recording unusable: so the same texts
// from a pen up to kRecordReach_px away never meet the limits. False once the
// recording is unusable, or when the program is. The texts must lie within
// the program (first_text <= end_text <= texts()), or the program ends with
// the failure report "Internal error".
bool RecordTurtleProgram(Pen& pen, const TurtleProgram& program, std::size_t first_text,
                         std::size_t end_text, TurtleRecording& recording);

// As RecordTurtleProgram, recording nothing: the pen alone moves, and the recording is marked
// unusable where RecordTurtleProgram would stop.
bool MoveTurtleProgram(Pen& pen, const TurtleProgram& program, std::size_t first_text,
                       std::size_t end_text, TurtleRecording& recording);

}  // namespace kaleidoscope
