// The graphics operations: screen modes, palette, point slots, boxes,
// ellipses and pixels, all sharing one pen.
//
//   Graphics graphics(frontend);
//   graphics.SetScreenMode(12);            // fails if the display has no such mode
//   graphics.SetFirstPoint(10, 10);
//   graphics.SetSecondPointRelative(5, 3);
//   graphics.FillBox(4, -1, 2);            // (10,10)-(15,13) in attribute 4
//   int a = graphics.ReadPixel(12, 12);    // 4
//
// Every operation that fails raises "Illegal function call" (or "Overflow"
// for a point beyond 16-bit coordinates) through RaiseFailure.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/frontend/frontend.h"
#include "platform/frontend/palette.h"
#include "platform/frontend/screen.h"
#include "platform/graphics/pen.h"
#include "platform/graphics/text_screen.h"

namespace kaleidoscope {

enum class ScreenMode { kNone, kText, kGraphics };

// A point as recorded in a slot, already resolved to whole pixels.
struct Point {
  int16_t x = 0;
  int16_t y = 0;
  friend bool operator==(const Point&, const Point&) = default;
};

class Graphics {
 public:
  explicit Graphics(Frontend& frontend) : frontend_(frontend) {}
  Graphics(const Graphics&) = delete;
  Graphics& operator=(const Graphics&) = delete;

  // 12: cleared 640 x 480 screen, default palette, pen reset. 0: cleared text screen.
  void SetScreenMode(int mode);
  // colour = red + 256 * green + 65536 * blue, six bits each.
  void SetPaletteEntry(int attribute, int32_t colour);
  // All pixels 0 and the pen reset, as by mode 12.
  void ClearScreen();

  // Points are rounded half to even. A relative first point is measured from the
  // pen, a relative second point from the resolved first point.
  void SetFirstPoint(double x, double y);
  void SetFirstPointRelative(double dx, double dy);
  void SetSecondPoint(double x, double y);
  void SetSecondPointRelative(double dx, double dy);

  // Mode 0 draws the line between the points, 1 the outline of the box, 2 the filled
  // box. Style is the 16-bit line pattern of modes 0 and 1 (-1 is solid). The pen
  // ends at the second point.
  void FillBox(int colour, int style, int mode);
  void PlotPoint(int colour);
  void ErasePoint();
  void SetEllipseAspect(float q);
  void DrawEllipse(float radius, int colour);
  // The attribute at (x, y), or -1 off the screen.
  int ReadPixel(int x, int y) const;

  // Fails unless the 640 x 480 screen is selected.
  void RequireGraphicsMode() const;

  ScreenMode mode() const { return mode_; }
  Pen& pen() { return pen_; }
  const Pen& pen() const { return pen_; }
  Screen& screen() { return screen_; }
  const Screen& screen() const { return screen_; }
  const Palette& palette() const { return palette_; }
  TextScreen& text_screen() { return text_screen_; }
  const TextScreen& text_screen() const { return text_screen_; }
  Frontend& frontend() { return frontend_; }

 private:
  // An empty slot resolves to the pen; the pen moves to the point, centred
  // in its pixel, and the slot is emptied.
  Point ResolveFirstPoint();
  Point ResolveSecondPoint(Point first);
  Point TakePoint(std::optional<Point>& slot, Point fallback);
  uint8_t TakeColour(int colour);
  void ResetPen();

  Frontend& frontend_;
  ScreenMode mode_ = ScreenMode::kNone;
  Screen screen_;
  Palette palette_ = Palette::VgaDefault();
  TextScreen text_screen_;
  Pen pen_;
  std::optional<Point> first_point_;
  std::optional<Point> second_point_;
  std::optional<float> aspect_;
};

}  // namespace kaleidoscope
