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
// for a point or radius beyond 16 bits) through RaiseFailure.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/frontend/frontend.h"
#include "platform/frontend/palette.h"
#include "platform/frontend/screen.h"
#include "platform/frontend/text_screen.h"
#include "platform/graphics/pen.h"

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

  // 12: cleared 640 x 480 screen, default palette, the pen reset to Pen{} ((320, 240),
  // no turn angle, colour 15), point and aspect slots empty; fails when the front end
  // has no such display. 0: cleared text screen, cursor top left. Any other mode fails.
  void SetScreenMode(int mode);
  // colour = red + 256 * green + 65536 * blue, six bits each. Fails with no mode, an
  // attribute outside 0-15 or a bit outside the three channels.
  void SetPaletteEntry(int attribute, int32_t colour);
  // Graphics mode: all pixels 0, the pen, point slots and aspect as SetScreenMode(12)
  // leaves them; the palette stays. Text mode: the text screen blank, cursor top
  // left. Fails with no mode.
  void ClearScreen();

  // Each records a point in its slot and discards a pending ellipse aspect. Points
  // are rounded half to even (offsets before they are added); a relative first point
  // is measured from the pen, a relative second point from the recorded first point,
  // else from the pen. Fails with "Overflow" beyond 16-bit coordinates.
  void SetFirstPoint(double x, double y);
  void SetFirstPointRelative(double dx, double dy);
  void SetSecondPoint(double x, double y);
  void SetSecondPointRelative(double dx, double dy);

  // The operations that draw take the first point (an empty slot: the pen), and the
  // second for FillBox (an empty slot: the first), emptying the slots; the pen moves
  // to the point taken last, centred in its pixel, even off the screen. The colour
  // becomes the pen's colour, a colour above 15 giving 15; a colour below 0 fails, as
  // does drawing without the 640 x 480 screen. Pixels off the screen are skipped.
  //
  // Mode 0 draws the line between the points, 1 the outline of the box, 2 the filled
  // box, both corners included; other modes fail. Style is the 16-bit line pattern of
  // modes 0 and 1 (-1 is solid). The pen ends at the second point.
  void FillBox(int colour, int style, int mode);
  // Sets the pixel at the first point.
  void PlotPoint(int colour);
  // PlotPoint(0): the pen's colour becomes 0.
  void ErasePoint();
  // q is the ellipse's height over its width, held for the next DrawEllipse only;
  // every point setter discards it, other operations keep it. Fails below 0 (or NaN).
  void SetEllipseAspect(float q);
  // The outline centred on the first point, the radius rounded half to even, squeezed
  // by the pending aspect (none: a circle), which it uses up; the pen ends at the
  // centre. Fails for a negative radius.
  void DrawEllipse(float radius, int colour);
  // The attribute at (x, y), or -1 off the screen; changes nothing. Fails without the
  // 640 x 480 screen.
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
  // The front end the graphics show on, for the driver alone, which tells it
  // where a wallpaper begins, was reseeded and ends (RunWallpapers). Drawing
  // never goes through it: the stages reach the display by these operations.
  Frontend& frontend() { return frontend_; }

 private:
  // An empty slot resolves to the fallback (the pen for the first point, the
  // first point for the second); the pen moves to the point, centred in its
  // pixel, and the slot is emptied.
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
