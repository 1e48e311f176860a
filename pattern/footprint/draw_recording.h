// Drawing a recording's lines (pattern/footprint/turtle_recording.h) on a
// screen, in order, as the line drawer draws each: the tile's lines onto the
// footprint's canvas once they are all recorded, and the lines through the
// spots again.
//
//   DrawRecording(screen, *recording, 0, recording->size());     // any lines
//   const PixelBox box = boxes.Take(*recording, {320, 320, 240, 240});
//   if (Inside(box, {0, 639, 0, 479})) DrawRecordingOnScreen(screen, *recording);
//   LineDrawer drawer(screen);
//   drawer.Draw(320, 240, 323, 244, 7);   // as DrawLine(screen, 320, 240, 323, 244, 7)
//
// A third of the tiling's runs are one or two pixels and most are a few, of
// every length in turn, so a loop over their pixels would end mispredicted
// time and again: a line that reaches at most 7 pixels along either axis is
// eight stores, their offsets from a table made by walking each such line
// once.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "pattern/footprint/turtle_recording.h"
#include "platform/frontend/screen.h"
#include "platform/graphics/line.h"
#include "platform/graphics/line_walk.h"

namespace kaleidoscope::footprint {

// Lines first_line to end_line - 1 (at most size()), as DrawLine draws them,
// clipped to the screen.
void DrawRecording(Screen& screen, const TurtleRecording& recording, std::size_t first_line,
                   std::size_t end_line);

// Every line, for a recording whose lines all have both ends on the screen,
// which the caller has made sure of by their boxes (LineBoxes::Take): a line
// off it would be drawn beyond the screen's bytes.
void DrawRecordingOnScreen(Screen& screen, const TurtleRecording& recording);

// Lines one by one, as DrawLine draws them, for a loop of the caller's own:
// a short line on the screen by its stores from the table.
class LineDrawer {
 public:
  explicit LineDrawer(Screen& screen) : screen_(screen), short_lines_(TheShortLines()) {}

  [[gnu::always_inline]] void Draw(int from_x, int from_y, int to_x, int to_y, uint8_t colour) {
    DrawWhere(Screen::Contains(from_x, from_y) && Screen::Contains(to_x, to_y), from_x, from_y,
              to_x, to_y, colour);
  }
  // Draw for a line whose ends both lie on the screen, as the caller knows.
  [[gnu::always_inline]] void DrawOnScreen(int from_x, int from_y, int to_x, int to_y,
                                           uint8_t colour) {
    DrawWhere(true, from_x, from_y, to_x, to_y, colour);
  }

 private:
  [[gnu::always_inline]] void DrawWhere(bool on_screen, int from_x, int from_y, int to_x, int to_y,
                                        uint8_t colour) {
    // Offset by the reach, so that one unsigned comparison bounds each axis.
    const auto dx = static_cast<unsigned>(to_x - from_x + kShortReach);
    const auto dy = static_cast<unsigned>(to_y - from_y + kShortReach);
    uint8_t* const pixels = screen_.attributes().data();
    if (dx < kShortSide && dy < kShortSide && on_screen) [[likely]] {
      uint8_t* const from = pixels + from_y * kScreenWidth_px + from_x;
      for (const int16_t offset : short_lines_[dy * kShortSide + dx]) from[offset] = colour;
    } else if (on_screen) {
      line_walk::DrawOnScreen(pixels, from_x, from_y, to_x, to_y, colour);
    } else {
      DrawLine(screen_, from_x, from_y, to_x, to_y, colour);
    }
  }

  // Lines that reach at most kShortReach pixels along each axis, by their
  // differences: their pixels as offsets from the `from` pixel in the order
  // the walk takes them, the last repeated up to kShortPixels. Measured
  // against reaches of 3, 11 and 15: 3 leaves many runs to the loop, and
  // beyond 7 nothing is gained.
  static constexpr int kShortReach = 7;
  static constexpr int kShortPixels = kShortReach + 1;
  static constexpr int kShortSide = 2 * kShortReach + 1;
  using ShortLines = std::array<std::array<int16_t, kShortPixels>, kShortSide * kShortSide>;

  // Walked by the line drawer's own walk, which depends only on the
  // differences between the ends, so the stores set the pixels DrawLine
  // sets; made when first drawn with, rather than at start-up.
  static const ShortLines& TheShortLines();

  Screen& screen_;
  const ShortLines& short_lines_;
};

}  // namespace kaleidoscope::footprint
