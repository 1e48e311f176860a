// Drawing a recording's lines (pattern/footprint/turtle_recording.h) on a
// screen, in order, as the line drawer draws each: the tile's lines onto the
// footprint's canvas once they are all recorded.
//
//   DrawRecording(screen, *recording, 0, recording->size());     // any lines
//   const PixelBox box = boxes.Take(*recording, {320, 320, 240, 240});
//   if (Inside(box, {0, 639, 0, 479})) DrawRecordingOnScreen(screen, *recording);
//
// A third of the tiling's runs are one or two pixels and most are a few, of
// every length in turn, so a loop over their pixels would end mispredicted
// time and again: a line that reaches at most 7 pixels along either axis is
// eight stores, their offsets from a table made by walking each such line
// once.
#pragma once

#include <cstddef>
#include <cstdint>

#include "pattern/footprint/turtle_recording.h"
#include "platform/frontend/screen.h"

namespace kaleidoscope::footprint {

// Lines first_line to end_line - 1 (at most size()), as DrawLine draws them,
// clipped to the screen.
void DrawRecording(Screen& screen, const TurtleRecording& recording, std::size_t first_line,
                   std::size_t end_line);

// Every line, for a recording whose lines all have both ends on the screen,
// which the caller has made sure of by their boxes (LineBoxes::Take): a line
// off it would be drawn beyond the screen's bytes.
void DrawRecordingOnScreen(Screen& screen, const TurtleRecording& recording);

// The recording's lines numbered lines[0] to lines[count - 1], each below
// size(), in that order, moved by (shift_x, shift_y), as DrawLine draws them.
void DrawRecordedLines(Screen& screen, const TurtleRecording& recording, const uint32_t* lines,
                       std::size_t count, int shift_x, int shift_y);

}  // namespace kaleidoscope::footprint
