#include "pattern/seed_picture.h"

#include <limits>

#include "pattern/turtle/turtle.h"
#include "platform/base/numbers.h"
#include "platform/services/text.h"

namespace kaleidoscope {

namespace {

constexpr int kBoxRight = 92;
constexpr int kBoxBottom = 80;
constexpr int kCentreX = 46;
constexpr int kCentreY = 40;
constexpr int kBackground = 15;
constexpr int kSolid = -1;
constexpr int kFilled = 2;
constexpr int kElementCount = 31;
constexpr int kRibbonStrokes = 11;

// One fresh draw, widened so that products with it are exact.
double Draw(RandomSource& random) { return random.RandomFraction(); }

// round(scale * u + offset), half to even; the product is exact in a double.
int16_t DrawRounded(RandomSource& random, double scale, double offset) {
  return ToInteger(scale * Draw(random) + offset);
}

void DrawEllipseNest(Graphics& graphics, RandomSource& random, int colour) {
  const int16_t radius = DrawRounded(random, 30.0, 0.0);
  const int16_t x1 = DrawRounded(random, 92.0, -46.0);
  const int16_t y1 = DrawRounded(random, 80.0, -40.0);
  const float numerator = random.RandomFraction();
  const float aspect = EllipseNestAspect(numerator, random.RandomFraction());
  graphics.SetFirstPointRelative(x1, y1);
  graphics.PlotPoint(colour);
  for (int16_t i = 0; i <= radius; ++i) {
    // Recording the centre discards an aspect, so the aspect comes second.
    graphics.SetFirstPointRelative(0, 0);
    graphics.SetEllipseAspect(aspect);
    graphics.DrawEllipse(static_cast<float>(i), colour);
  }
}

void DrawBoxElement(Graphics& graphics, int16_t x1, int16_t y1, int16_t x2, int16_t y2,
                    int colour) {
  graphics.SetFirstPointRelative(x1, y1);
  graphics.SetSecondPointRelative(x2, y2);
  graphics.FillBox(colour, kSolid, kFilled);
}

// Eleven strokes of length x2 in the turtle's down direction under the turn
// angle a, each one diagonal step on from the last. The strokes carry no
// colour command: they are drawn in the colour the start point was plotted in.
void DrawRibbon(Graphics& graphics, RandomSource& random, int16_t x1, int16_t y1, int16_t x2,
                int colour) {
  graphics.SetFirstPointRelative(x1, y1);
  graphics.PlotPoint(colour);
  const int16_t angle = DrawRounded(random, 360.0, 0.0);
  Text commands = JoinText("TA", NumberToText(angle).view());
  RunTurtle(graphics, commands.view());
  commands = JoinText("nd", NumberToText(x2).view());
  for (int stroke = 0; stroke < kRibbonStrokes; ++stroke) {
    RunTurtle(graphics, JoinText(commands.view(), " f").view());
  }
}

}  // namespace

float EllipseNestAspect(float numerator, float denominator) {
  // The random source yields 0 once in its period, so the denominator can be
  // 0. The quotient is then +infinity: min(q, 1/q) is 0 and every ellipse of
  // the nest is a straight vertical run through the centre.
  if (denominator == 0.0f) return std::numeric_limits<float>::infinity();
  // Both are multiples of 2^-24 below 1, so the double quotient rounds to the
  // same single as the exact one.
  return static_cast<float>(static_cast<double>(numerator) / denominator);
}

void DrawSeedElement(Graphics& graphics, RandomSource& random) {
  graphics.SetFirstPoint(kCentreX, kCentreY);
  graphics.ErasePoint();
  const int16_t kind = DrawRounded(random, 6.0, 0.0);
  // The colour stays a single-precision real; its attribute is rounded half
  // to even wherever it is used, which gives the same attribute every time.
  const float col = static_cast<float>(14.0 * Draw(random) + 1.0);
  const int colour = ToInteger(col);
  const int16_t x1 = DrawRounded(random, 92.0, -46.0);
  const int16_t y1 = DrawRounded(random, 80.0, -40.0);
  const int16_t x2 = DrawRounded(random, 92.0, -46.0);
  const int16_t y2 = DrawRounded(random, 80.0, -40.0);
  if (kind <= 3) {
    DrawEllipseNest(graphics, random, colour);
  } else if (kind == 4) {
    DrawBoxElement(graphics, x1, y1, x2, y2, colour);
  } else {
    DrawRibbon(graphics, random, x1, y1, x2, colour);
  }
}

void DrawSeedPicture(Runtime& runtime) {
  Graphics& graphics = runtime.graphics;
  RandomSource& random = runtime.services.random();
  random.Reseed(static_cast<double>(runtime.services.ClockSeconds()));
  graphics.SetFirstPoint(0, 0);
  graphics.SetSecondPoint(kBoxRight, kBoxBottom);
  graphics.FillBox(kBackground, kSolid, kFilled);
  for (int element = 0; element < kElementCount; ++element) DrawSeedElement(graphics, random);
  RunTurtle(graphics, "TA0");
}

}  // namespace kaleidoscope
