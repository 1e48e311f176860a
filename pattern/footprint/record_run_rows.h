// Running rows of runs (pattern/footprint/run_rows.h) as RunTurtle runs
// their row strings, on a pen of the caller's, keeping the lines: the tile's
// passes recorded straight from the captured runs.
//
//   Pen pen;                                                   // at (320, 240)
//   RecordRunRows(pen, rows, RunDirection::kRight, *recording);  // the true rows
//   MoveRunRows(pen, rows, RunDirection::kLeft, *recording);     // mirrored, the pen alone
//
// A pass runs under one turn angle, since its rows never turn, so every move
// of a count goes as far: the moves are looked up by count, worked out once
// per call, rather than turned one by one. Every run's line goes to the
// recording as the line drawer would get it, and none is drawn
// (pattern/footprint/draw_recording.h draws them).
#pragma once

#include "pattern/footprint/run_rows.h"
#include "pattern/footprint/turtle_recording.h"
#include "platform/graphics/pen.h"

namespace kaleidoscope {

// As RecordTurtleProgram running the row strings of `rows` along `along`, in
// turn: the pen moved and the lines added to `recording`.
// Where a move would end within kRecordReach_px of the 16-bit limits it stops
// instead, leaving the pen as RunTurtle would have left it before that move,
// and marks the recording unusable. False once the recording is unusable.
bool RecordRunRows(Pen& pen, const RunRows& rows, RunDirection along, TurtleRecording& recording);

// As RecordRunRows, recording nothing: the pen alone moves, and
// the recording is marked unusable where RecordRunRows would stop.
bool MoveRunRows(Pen& pen, const RunRows& rows, RunDirection along, TurtleRecording& recording);

}  // namespace kaleidoscope
