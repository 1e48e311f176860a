// The pen shared by every graphics operation and the turtle.
//
//   Pen pen;                          // (320, 240), fractions 128, no turn, colour 15
//   pen.turn = TurnAngle::FromDegrees(60);
//   pen.fx = 215;                     // 215/256 of a pixel right of pen.x
//
// Position is kept to 1/256 pixel so that turned moves do not lose their
// rounding remainders from one move to the next.
#pragma once

#include <cstdint>

namespace kaleidoscope {

inline constexpr uint8_t kPenFractionCentre = 128;

// A turn angle as the three single-precision factors moves are turned with:
// u = cos, m = -sin and p = sin (the pixel aspect of the 640 x 480 mode is 1).
struct TurnAngle {
  // False for "none", the angle before any is given: moves are not turned at all.
  bool given = false;
  float u = 1.0f;
  float m = 0.0f;
  float p = 0.0f;

  // The factors for a whole number of degrees 0 to 360.
  static TurnAngle FromDegrees(int degrees);
  friend bool operator==(const TurnAngle&, const TurnAngle&) = default;
};

struct Pen {
  int16_t x = 320;  // pixel
  int16_t y = 240;
  uint8_t fx = kPenFractionCentre;  // position within the pixel, 1/256 pixel
  uint8_t fy = kPenFractionCentre;
  TurnAngle turn;
  uint8_t colour = 15;
  friend bool operator==(const Pen&, const Pen&) = default;
};

}  // namespace kaleidoscope
