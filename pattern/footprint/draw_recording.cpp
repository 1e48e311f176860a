/*
 * Draws recorded turtle lines on a screen in the order they were recorded, and builds the table of
 * pixel offsets for short lines that the line drawer uses.
 */
#include "pattern/footprint/draw_recording.h"

#include <array>
#include <cstddef>
#include <cstdint>

#include "platform/base/failure.h"
#include "platform/graphics/line_walk.h"

namespace kaleidoscope::footprint {

const LineDrawer::ShortLines& LineDrawer::TheShortLines() {
  // Built on the first call and shared by all later ones.
  static const ShortLines short_lines = [] {
    ShortLines lines{};
    for (int dy = -kShortReach; dy <= kShortReach; ++dy) {
      for (int dx = -kShortReach; dx <= kShortReach; ++dx) {
        auto& offsets =
            lines[static_cast<std::size_t>((dy + kShortReach) * kShortSide + dx + kShortReach)];
        std::size_t count = 0;
        // Walked from (0, 0), so offsets are relative to the line's start and may be negative: a
        // pixel at (-1, 2) gives 2 * 640 - 1 = 1279.
        line_walk::WalkLine(0, 0, dx, dy, line_walk::WalkPoint{}, [&](line_walk::WalkPoint p) {
          offsets[count++] = static_cast<int16_t>(p.y * kScreenWidth_px + p.x);
        });
        // The unused tail repeats the last pixel, so every entry names a pixel of the line.
        for (std::size_t k = count; k < offsets.size(); ++k) offsets[k] = offsets[count - 1];
      }
    }
    return lines;
  }();
  return short_lines;
}

void DrawRecording(Screen& screen, const TurtleRecording& recording, std::size_t first_line,
                   std::size_t end_line) {
  // The end is exclusive, and an empty range is valid and draws nothing.
  if (first_line > end_line || end_line > recording.size()) [[unlikely]] {
    RaiseFailure(kInternalError);
  }
  LineDrawer drawer(screen);
  for (std::size_t line = first_line; line < end_line; ++line) {
    const RecordedLine& l = recording.line(line);
    drawer.Draw(l.from_x, l.from_y, l.to_x, l.to_y, recording.colour(line));
  }
}

void DrawRecordingOnScreen(Screen& screen, const TurtleRecording& recording) {
  LineDrawer drawer(screen);
  for (std::size_t line = 0; line < recording.size(); ++line) {
    const RecordedLine& l = recording.line(line);
    drawer.DrawOnScreen(l.from_x, l.from_y, l.to_x, l.to_y, recording.colour(line));
  }
}

}  // namespace kaleidoscope::footprint
