#include "frontends/picture/fit_layout.h"

#include <algorithm>
#include <numeric>

#include "platform/frontend/screen.h"

namespace kaleidoscope {

namespace {

int Clip(int64_t value, int extent) {
  return static_cast<int>(std::clamp<int64_t>(value, 0, extent));
}

// The area pixels the picture shows in. Under the majority rule an area pixel shows the
// screen pixels whose right (or bottom) edge lies inside it, so the first one is the
// pixel that holds the first screen pixel's far edge.
int FirstShowing(const FitAxis& axis, FitSampling sampling, int extent) {
  if (sampling == FitSampling::kMajority) {
    return Clip(CeilDiv(axis.EdgeAt(1), axis.unit) - 1, extent);
  }
  return Clip(FloorDiv(axis.origin, axis.unit), extent);
}
int EndOfShowing(const FitAxis& axis, int screen_extent, int extent) {
  return Clip(CeilDiv(axis.EdgeAt(screen_extent), axis.unit), extent);
}

// A whole factor: the offset the half of the margin (or of the overflow, negative)
// rounded toward zero.
FitAxis WholeAxis(int area_px, int screen_px, int scale) {
  return FitAxis{.unit = 1, .origin = (area_px - screen_px * scale) / 2, .step = scale};
}

// Whole-mode below one: the largest picture of whole pixels of about 4:3 that fits.
// Each axis has a factor of its own (picture pixels / screen pixels).
void SmallWhole(FitLayout& layout) {
  int width = std::min(layout.width_px, kScreenWidth_px);
  int height = std::max(1, width * kScreenHeight_px / kScreenWidth_px);
  if (height > layout.height_px) {
    height = layout.height_px;
    width = std::max(1, height * kScreenWidth_px / kScreenHeight_px);
  }
  const int left = (layout.width_px - width) / 2;
  const int top = (layout.height_px - height) / 2;
  layout.sampling = FitSampling::kMajority;
  layout.x =
      FitAxis{.unit = kScreenWidth_px, .origin = int64_t{left} * kScreenWidth_px, .step = width};
  layout.y =
      FitAxis{.unit = kScreenHeight_px, .origin = int64_t{top} * kScreenHeight_px, .step = height};
}

// The factor area_side / screen_side, which the other side shares; exactly centred.
void RationalFactor(FitLayout& layout, int64_t area_side, int64_t screen_side) {
  const int64_t divisor = std::gcd(area_side, screen_side);
  const int64_t numerator = area_side / divisor;
  const int64_t denominator = screen_side / divisor;
  if (denominator == 1) {
    layout.sampling = FitSampling::kSquares;
    layout.scale = static_cast<int>(numerator);
    layout.x = WholeAxis(layout.width_px, kScreenWidth_px, layout.scale);
    layout.y = WholeAxis(layout.height_px, kScreenHeight_px, layout.scale);
    return;
  }
  // In units of 1 / (2 * denominator) pixel both the factor and the centred offset
  // (area - screen * factor) / 2 are whole numbers.
  layout.sampling = numerator > denominator ? FitSampling::kArea : FitSampling::kMajority;
  const int64_t unit = 2 * denominator;
  const int64_t step = 2 * numerator;
  layout.x = FitAxis{.unit = unit,
                     .origin = layout.width_px * denominator - kScreenWidth_px * numerator,
                     .step = step};
  layout.y = FitAxis{.unit = unit,
                     .origin = layout.height_px * denominator - kScreenHeight_px * numerator,
                     .step = step};
}

}  // namespace

FitLayout LayoutToFit(int width_px, int height_px, FitMode mode) {
  if (width_px <= 0 || height_px <= 0) return {};
  FitLayout layout;
  layout.width_px = width_px;
  layout.height_px = height_px;
  // width / 640 against height / 480, without dividing.
  const int64_t by_width = int64_t{width_px} * kScreenHeight_px;
  const int64_t by_height = int64_t{height_px} * kScreenWidth_px;
  switch (mode) {
    case FitMode::kCover:
    case FitMode::kContain: {
      const bool width_decides =
          mode == FitMode::kCover ? by_width >= by_height : by_width <= by_height;
      if (width_decides) {
        RationalFactor(layout, width_px, kScreenWidth_px);
      } else {
        RationalFactor(layout, height_px, kScreenHeight_px);
      }
      break;
    }
    case FitMode::kWhole: {
      const int scale = std::min(width_px / kScreenWidth_px, height_px / kScreenHeight_px);
      if (scale > 0) {
        layout.sampling = FitSampling::kSquares;
        layout.scale = scale;
        layout.x = WholeAxis(width_px, kScreenWidth_px, scale);
        layout.y = WholeAxis(height_px, kScreenHeight_px, scale);
      } else {
        SmallWhole(layout);
      }
      break;
    }
  }
  layout.picture = {FirstShowing(layout.x, layout.sampling, width_px),
                    FirstShowing(layout.y, layout.sampling, height_px),
                    EndOfShowing(layout.x, kScreenWidth_px, width_px),
                    EndOfShowing(layout.y, kScreenHeight_px, height_px)};
  return layout;
}

}  // namespace kaleidoscope
