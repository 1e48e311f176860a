#include "platform/graphics/pen.h"

#include <bit>
#include <cmath>

namespace kaleidoscope {

TurnAngle TurnAngle::FromDegrees(int degrees) {
  // pi/180 as the single-precision constant the angle has always been turned
  // with; the product with a whole number of degrees is exact in a double.
  static constexpr float kRadiansPerDegree = std::bit_cast<float>(0x3C8EFA35u);
  const double theta = degrees * static_cast<double>(kRadiansPerDegree);
  const float sine = static_cast<float>(std::sin(theta));
  TurnAngle turn;
  turn.given = true;
  turn.u = static_cast<float>(std::cos(theta));
  turn.m = -sine;
  turn.p = sine;
  return turn;
}

}  // namespace kaleidoscope
