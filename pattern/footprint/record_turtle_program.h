// Running a compiled program (pattern/footprint/turtle_program.h) as RunTurtle
// runs its texts, on a pen and a screen of the caller's, keeping the lines:
// the recording of a tile that is then placed at every centre.
//
//   Pen pen;                                               // at (320, 240)
//   RecordTurtleProgram(pen, screen, *program, 0, 2, *recording);   // texts 0 and 1
//   MoveTurtleProgram(pen, *program, 2, 3, *recording);    // text 2, the pen alone
//
// Every move's line goes to the recording as the line drawer would get it,
// and the lines are drawn on the screen after the run, in the same order.
#pragma once

#include <cstddef>

#include "pattern/footprint/turtle_program.h"
#include "pattern/footprint/turtle_recording.h"
#include "platform/frontend/screen.h"
#include "platform/graphics/pen.h"

namespace kaleidoscope {

// How far from where they were recorded a recording's texts may run again.
inline constexpr int kRecordReach_px = 16'384;

// As RunTurtle running texts first_text to end_text - 1 of `program` in
// turn, with `pen` and `screen` in place of the graphics' own, adding the
// lines it hands the line drawer to `recording`, in order. Where RunTurtle
// would fail, or a move would end within kRecordReach_px of the 16-bit
// limits, it stops instead, leaving the pen as RunTurtle would have left it
// before that command, and marks the recording unusable: so the same texts
// from a pen up to kRecordReach_px away never meet the limits. False once the
// recording is unusable, or when the program is. The texts must lie within
// the program (first_text <= end_text <= texts()), or the program ends with
// the failure report "Internal error".
bool RecordTurtleProgram(Pen& pen, Screen& screen, const TurtleProgram& program,
                         std::size_t first_text, std::size_t end_text, TurtleRecording& recording);

// As RecordTurtleProgram, drawing and recording nothing: the pen alone
// moves, and the recording is marked unusable where RecordTurtleProgram would
// stop.
bool MoveTurtleProgram(Pen& pen, const TurtleProgram& program, std::size_t first_text,
                       std::size_t end_text, TurtleRecording& recording);

}  // namespace kaleidoscope
