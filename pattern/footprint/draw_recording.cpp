#include "pattern/footprint/draw_recording.h"

#include <array>
#include <cstddef>
#include <cstdint>

#include "platform/base/failure.h"
#include "platform/graphics/line.h"
#include "platform/graphics/line_walk.h"

namespace kaleidoscope::footprint {

namespace {

// The pixels of every line that reaches at most kShortReach pixels along
// each axis, as offsets from its `from` pixel in the order the walk takes
// them, the last repeated up to kShortPixels. Walked by the line drawer's own
// walk, which depends only on the differences between the ends, so the
// stores set the pixels DrawLine sets. Measured against reaches of 3, 11 and
// 15: 3 leaves many runs to the loop, and beyond 7 nothing is gained.
constexpr int kShortReach = 7;
constexpr int kShortPixels = kShortReach + 1;
constexpr int kShortSide = 2 * kShortReach + 1;
using ShortOffsets = std::array<int16_t, kShortPixels>;

using ShortLines = std::array<ShortOffsets, kShortSide * kShortSide>;

// Made when first drawn with, rather than at start-up.
const ShortLines& TheShortLines() {
  static const ShortLines short_lines = [] {
    ShortLines lines{};
    for (int dy = -kShortReach; dy <= kShortReach; ++dy) {
      for (int dx = -kShortReach; dx <= kShortReach; ++dx) {
        ShortOffsets& offsets =
            lines[static_cast<std::size_t>((dy + kShortReach) * kShortSide + dx + kShortReach)];
        std::size_t count = 0;
        line_walk::WalkLine(0, 0, dx, dy, line_walk::WalkPoint{}, [&](line_walk::WalkPoint p) {
          offsets[count++] = static_cast<int16_t>(p.y * kScreenWidth_px + p.x);
        });
        for (std::size_t k = count; k < offsets.size(); ++k) offsets[k] = offsets[count - 1];
      }
    }
    return lines;
  }();
  return short_lines;
}

// Draws a line as DrawLine does, a short one on the screen by its stores;
// with `kOnScreen`, the line is known to lie on the screen.
template <bool kOnScreen>
[[gnu::always_inline]] inline void DrawOne(Screen& screen, const ShortLines& short_lines,
                                           int from_x, int from_y, int to_x, int to_y,
                                           uint8_t colour) {
  const bool on_screen =
      kOnScreen || (Screen::Contains(from_x, from_y) && Screen::Contains(to_x, to_y));
  // Offset by the reach, so that one unsigned comparison bounds each axis.
  const auto dx = static_cast<unsigned>(to_x - from_x + kShortReach);
  const auto dy = static_cast<unsigned>(to_y - from_y + kShortReach);
  if (dx < kShortSide && dy < kShortSide && on_screen) [[likely]] {
    uint8_t* const from = screen.attributes().data() + from_y * kScreenWidth_px + from_x;
    for (const int16_t offset : short_lines[dy * kShortSide + dx]) from[offset] = colour;
  } else {
    DrawLine(screen, from_x, from_y, to_x, to_y, colour);
  }
}

template <bool kOnScreen>
void DrawLines(Screen& screen, const TurtleRecording& recording, std::size_t first_line,
               std::size_t end_line) {
  const ShortLines& short_lines = TheShortLines();
  for (std::size_t line = first_line; line < end_line; ++line) {
    const RecordedLine& l = recording.line(line);
    DrawOne<kOnScreen>(screen, short_lines, l.from_x, l.from_y, l.to_x, l.to_y,
                       recording.colour(line));
  }
}

}  // namespace

void DrawRecording(Screen& screen, const TurtleRecording& recording, std::size_t first_line,
                   std::size_t end_line) {
  if (first_line > end_line || end_line > recording.size()) [[unlikely]] {
    RaiseFailure(kInternalError);
  }
  DrawLines<false>(screen, recording, first_line, end_line);
}

void DrawRecordingOnScreen(Screen& screen, const TurtleRecording& recording) {
  DrawLines<true>(screen, recording, 0, recording.size());
}

}  // namespace kaleidoscope::footprint

namespace kaleidoscope::footprint {

void DrawRecordedLines(Screen& screen, const TurtleRecording& recording, const uint32_t* lines,
                       std::size_t count, int shift_x, int shift_y) {
  const ShortLines& short_lines = TheShortLines();
  for (std::size_t i = 0; i < count; ++i) {
    const RecordedLine& l = recording.line(lines[i]);
    DrawOne<false>(screen, short_lines, l.from_x + shift_x, l.from_y + shift_y, l.to_x + shift_x,
                   l.to_y + shift_y, recording.colour(lines[i]));
  }
}

}  // namespace kaleidoscope::footprint
