/*
 * Records points and an aspect in slots, which a later drawing call uses up. Such a call checks
 * the mode and its arguments, stores the colour in the pen, resolves its points, which moves the
 * pen, and then writes pixels, itself or through the line and ellipse drawers. SetScreenMode(12)
 * has to succeed before drawing. An aspect has to be set after the centre point, since the point
 * setters clear it.
 */
#include "platform/graphics/graphics.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/base/failure.h"
#include "platform/base/numbers.h"
#include "platform/graphics/ellipse.h"
#include "platform/graphics/line.h"

namespace kaleidoscope {

namespace {

int16_t ToCoordinate(double value) { return ToInteger(value); }

// The offset is rounded on its own: base 1 with offset 0.5 gives 1, where rounding the sum 1.5 to
// even would give 2.
int16_t OffsetCoordinate(int16_t base, double offset) {
  return ToCoordinate(static_cast<double>(base) + std::nearbyint(offset));
}

}  // namespace

void Graphics::SetScreenMode(int mode) {
  if (mode == 12) {
    // With no mode set during the attempt, a refused display leaves drawing calls failing instead
    // of running in the earlier mode.
    mode_ = ScreenMode::kNone;
    if (!frontend_.OpenGraphics(screen_, palette_)) RaiseFailure(kIllegalFunctionCall);
    mode_ = ScreenMode::kGraphics;
    palette_ = Palette::VgaDefault();
    screen_.Fill(0);
    ResetPen();
    return;
  }
  if (mode == 0) {
    mode_ = ScreenMode::kText;
    text_screen_.Clear();
    frontend_.OpenText(text_screen_);
    return;
  }
  RaiseFailure(kIllegalFunctionCall);
}

void Graphics::SetPaletteEntry(int attribute, int32_t colour) {
  if (mode_ == ScreenMode::kNone) RaiseFailure(kIllegalFunctionCall);
  if (attribute < 0 || attribute > kHighestAttribute) RaiseFailure(kIllegalFunctionCall);
  // The mask covers bits 0-5, 8-13 and 16-21: 5439 = 63 + 256 * 21 passes as red 63, green 21,
  // blue 0, while 64 sets bit 6 and fails.
  if (colour < 0 || (colour & ~0x3F3F3F) != 0) RaiseFailure(kIllegalFunctionCall);
  palette_[attribute] =
      Rgb18{static_cast<uint8_t>(colour & 0x3F), static_cast<uint8_t>((colour >> 8) & 0x3F),
            static_cast<uint8_t>((colour >> 16) & 0x3F)};
}

void Graphics::ClearScreen() {
  switch (mode_) {
    case ScreenMode::kNone:
      RaiseFailure(kIllegalFunctionCall);
    case ScreenMode::kText:
      text_screen_.Clear();
      return;
    case ScreenMode::kGraphics:
      screen_.Fill(0);
      ResetPen();
      return;
  }
}

void Graphics::ResetPen() {
  pen_ = Pen{};
  first_point_.reset();
  second_point_.reset();
  aspect_.reset();
}

void Graphics::SetFirstPoint(double x, double y) {
  first_point_ = Point{ToCoordinate(x), ToCoordinate(y)};
  aspect_.reset();
}

void Graphics::SetFirstPointRelative(double dx, double dy) {
  first_point_ = Point{OffsetCoordinate(pen_.x, dx), OffsetCoordinate(pen_.y, dy)};
  aspect_.reset();
}

void Graphics::SetSecondPoint(double x, double y) {
  second_point_ = Point{ToCoordinate(x), ToCoordinate(y)};
  aspect_.reset();
}

void Graphics::SetSecondPointRelative(double dx, double dy) {
  // The slot is read but not emptied, and the sum is fixed now: a first point set later does not
  // shift the second.
  const Point first = first_point_.value_or(Point{pen_.x, pen_.y});
  second_point_ = Point{OffsetCoordinate(first.x, dx), OffsetCoordinate(first.y, dy)};
  aspect_.reset();
}

Point Graphics::ResolveFirstPoint() { return TakePoint(first_point_, Point{pen_.x, pen_.y}); }

Point Graphics::ResolveSecondPoint(Point first) { return TakePoint(second_point_, first); }

Point Graphics::TakePoint(std::optional<Point>& slot, Point fallback) {
  const Point point = slot.value_or(fallback);
  slot.reset();
  pen_.x = point.x;
  pen_.y = point.y;
  pen_.fx = kPenFractionCentre;
  pen_.fy = kPenFractionCentre;
  return point;
}

uint8_t Graphics::TakeColour(int colour) {
  if (colour < 0) RaiseFailure(kIllegalFunctionCall);
  // Capped before narrowing: 300 gives 15, where the cast alone would give 44.
  pen_.colour = static_cast<uint8_t>(std::min(colour, int{kHighestAttribute}));
  return pen_.colour;
}

void Graphics::RequireGraphicsMode() const {
  if (mode_ != ScreenMode::kGraphics) RaiseFailure(kIllegalFunctionCall);
}

void Graphics::FillBox(int colour, int style, int mode) {
  RequireGraphicsMode();
  if (mode < 0 || mode > 2) RaiseFailure(kIllegalFunctionCall);
  // Taken after the mode check, so a bad mode leaves the pen's colour alone, and before the
  // points, so a bad colour leaves both slots filled.
  const uint8_t attribute = TakeColour(colour);
  const Point first = ResolveFirstPoint();
  const Point second = ResolveSecondPoint(first);
  const auto pattern = static_cast<uint16_t>(style);
  switch (mode) {
    case 0:
      DrawPatternedLine(screen_, first.x, first.y, second.x, second.y, attribute, pattern);
      return;
    case 1:
      // The sides run round the box from the first point, each starting the pattern afresh at its
      // own corner, so a corner is set if either side's pattern sets it.
      DrawPatternedLine(screen_, first.x, first.y, second.x, first.y, attribute, pattern);
      DrawPatternedLine(screen_, second.x, first.y, second.x, second.y, attribute, pattern);
      DrawPatternedLine(screen_, second.x, second.y, first.x, second.y, attribute, pattern);
      DrawPatternedLine(screen_, first.x, second.y, first.x, first.y, attribute, pattern);
      return;
    default: {
      // A box wholly off the screen gives an empty range: x from 650 to 700 makes left 650 and
      // right 639, so nothing is set.
      const int left = std::max(0, int{std::min(first.x, second.x)});
      const int right = std::min(kScreenWidth_px - 1, int{std::max(first.x, second.x)});
      const int top = std::max(0, int{std::min(first.y, second.y)});
      const int bottom = std::min(kScreenHeight_px - 1, int{std::max(first.y, second.y)});
      for (int y = top; y <= bottom; ++y) {
        for (int x = left; x <= right; ++x) screen_.Set(x, y, attribute);
      }
      return;
    }
  }
}

void Graphics::PlotPoint(int colour) {
  RequireGraphicsMode();
  const uint8_t attribute = TakeColour(colour);
  const Point point = ResolveFirstPoint();
  if (Screen::Contains(point.x, point.y)) screen_.Set(point.x, point.y, attribute);
}

void Graphics::ErasePoint() { PlotPoint(0); }

void Graphics::SetEllipseAspect(float q) {
  // Negated because NaN compares false with everything; q < 0 would let it through.
  if (!(q >= 0.0f)) RaiseFailure(kIllegalFunctionCall);
  aspect_ = q;
}

void Graphics::DrawEllipse(float radius, int colour) {
  RequireGraphicsMode();
  if (!(radius >= 0.0f)) RaiseFailure(kIllegalFunctionCall);
  // Radius and colour are checked before the aspect and the slot are used up, so a radius of 40000
  // fails with both still pending.
  const int16_t radius_px = ToInteger(radius);
  const uint8_t attribute = TakeColour(colour);
  const float q = aspect_.value_or(1.0f);
  aspect_.reset();
  const Point centre = ResolveFirstPoint();
  DrawEllipseOutline(screen_, centre.x, centre.y, radius_px, q, attribute);
}

int Graphics::ReadPixel(int x, int y) const {
  RequireGraphicsMode();
  return Screen::Contains(x, y) ? screen_.Get(x, y) : -1;
}

}  // namespace kaleidoscope
