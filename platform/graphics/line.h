// The line drawer: a straight line between two pixels, both included,
// clipped to the screen.
//
//   DrawLine(screen, 0, 0, 4, 1, 7);   // (0,0) (1,1) (2,1) (3,1) (4,1)
//   DrawLine(screen, 4, 1, 0, 0, 7);   // the same pixels
//
// Lines are always walked from the end with the smaller x, with a bias of 3/4
// instead of 1/2, so a line gives the same pixels whichever end it is drawn
// from. Clipping replaces the `to` end first (as a move's end point is), then
// the `from` end, each onto the first edge it lies beyond in the order left,
// right, top, bottom, rounding halves away from zero; when both ends lie
// off the screen that order decides the pixels where the line crosses the
// edges. Integer arithmetic only; nothing is allocated. Never fails: a line
// wholly off the screen draws nothing.
#pragma once

#include <cstdint>

#include "platform/frontend/screen.h"
#include "platform/graphics/line_walk.h"

namespace kaleidoscope {

// Moves the ends of a line onto the screen as DrawLine clips them: false when
// nothing of the line is drawn, else both ends lie on the screen and the line
// between them is what DrawLine draws. Coordinates are pixels within 16 bits.
bool ClipLine(int& from_x, int& from_y, int& to_x, int& to_y);

// DrawLine for the lines with an end off the screen that do not lie wholly
// beyond one edge.
void DrawCrossingLine(Screen& screen, int from_x, int from_y, int to_x, int to_y,
                      uint8_t attribute);

// The outermost pixels of the screen, which the clipper moves ends onto.
namespace screen_edge {
inline constexpr int kLeft_px = 0;
inline constexpr int kRight_px = kScreenWidth_px - 1;
inline constexpr int kTop_px = 0;
inline constexpr int kBottom_px = kScreenHeight_px - 1;
}  // namespace screen_edge

// Both ends beyond the same edge of the screen: nothing of the line is drawn.
constexpr bool BeyondSameEdge(int x1, int y1, int x2, int y2) {
  using namespace screen_edge;
  return (x1 < kLeft_px && x2 < kLeft_px) || (x1 > kRight_px && x2 > kRight_px) ||
         (y1 < kTop_px && y2 < kTop_px) || (y1 > kBottom_px && y2 > kBottom_px);
}

// Coordinates are pixels, each within 16 bits.
inline void DrawLine(Screen& screen, int from_x, int from_y, int to_x, int to_y,
                     uint8_t attribute) {
  // Nearly every line the turtle draws lies on the screen: those are drawn
  // here, without a call, so the interpreter keeps its state in registers.
  if (Screen::Contains(from_x, from_y) && Screen::Contains(to_x, to_y)) [[likely]] {
    uint8_t* const pixels = screen.attributes().data();
    // A line from a pixel to itself or to one of its eight neighbours is just
    // its ends; the turtle's one-pixel runs are all such lines.
    const int dx = to_x - from_x;
    const int dy = to_y - from_y;
    if (dx >= -1 && dx <= 1 && dy >= -1 && dy <= 1) {
      uint8_t* const from = pixels + from_y * kScreenWidth_px + from_x;
      from[0] = attribute;
      from[dy * kScreenWidth_px + dx] = attribute;
      return;
    }
    line_walk::DrawOnScreen(pixels, from_x, from_y, to_x, to_y, attribute);
    return;
  }
  // The tiles at the borders send many lines that lie wholly beyond one
  // edge; they are told here, so that only the few that cross an edge pay for
  // a call and the clipper.
  if (!BeyondSameEdge(from_x, from_y, to_x, to_y)) {
    DrawCrossingLine(screen, from_x, from_y, to_x, to_y, attribute);
  }
}

// As DrawLine, but the k-th pixel from the unclipped `from` end is set only where
// bit 15 - (k mod 16) of `pattern` is 1.
void DrawPatternedLine(Screen& screen, int16_t from_x, int16_t from_y, int16_t to_x, int16_t to_y,
                       uint8_t attribute, uint16_t pattern);

}  // namespace kaleidoscope
