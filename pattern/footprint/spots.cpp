#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

#include "pattern/footprint/canvas_geometry.h"
#include "pattern/footprint/line_boxes.h"
#include "pattern/footprint/tile_footprint.h"
#include "platform/graphics/line.h"
#include "platform/graphics/line_walk.h"

namespace kaleidoscope {

using namespace footprint;

namespace {

// A spot's mark: toggled once per walk it lies in, so that a pixel both
// walks take ends untoggled; set once it is among the spots.
constexpr uint8_t kToggled = 1;
constexpr uint8_t kSpot = 2;

// Cells of 4 x 4 pixels, for telling quickly whether a box may hold a spot.
constexpr int kSumShift = 2;

}  // namespace

bool TileFootprint::AddSpots(std::size_t line, Shift at, Shift base, bool base_clips,
                             uint32_t* walk_end) {
  const RecordedLine& l = recording_.line(line);
  // The pixels of both walks on the screen, as offsets: the line clipped at
  // `at` (straight into walk_pixels_ when kept), and the line clipped at
  // `base` (or not at all) and moved over to `at`. Each walk is one pixel per
  // column or row of the screen at most.
  constexpr std::size_t kMostPixels = kScreenWidth_px + 1;
  std::array<uint32_t, 2 * kMostPixels> both_walks;
  const bool keep = walk_end != nullptr && walk_pixels_.size() - walk_pixel_count_ >= kMostPixels;
  if (walk_end != nullptr && !keep) walks_fit_ = false;
  uint32_t* const clipped = keep ? walk_pixels_.data() + walk_pixel_count_ : both_walks.data();
  std::size_t clipped_count = 0;
  int x1 = l.from_x + at.x, y1 = l.from_y + at.y, x2 = l.to_x + at.x, y2 = l.to_y + at.y;
  if (ClipLine(x1, y1, x2, y2)) {
    line_walk::WalkLine(x1, y1, x2, y2, 0, [&](int offset) {
      clipped[clipped_count++] = static_cast<uint32_t>(offset);
    });
  }
  if (keep) walk_pixel_count_ += clipped_count;
  if (walk_end != nullptr) *walk_end = static_cast<uint32_t>(walk_pixel_count_);
  uint32_t* const moved = keep ? both_walks.data() : both_walks.data() + clipped_count;
  std::size_t moved_count = 0;
  x1 = l.from_x + base.x, y1 = l.from_y + base.y, x2 = l.to_x + base.x, y2 = l.to_y + base.y;
  if (!base_clips || ClipLine(x1, y1, x2, y2)) {
    const int dx = at.x - base.x;
    const int dy = at.y - base.y;
    line_walk::WalkLine(x1 + dx, y1 + dy, x2 + dx, y2 + dy, line_walk::WalkPoint{},
                        [&](line_walk::WalkPoint p) {
                          moved[moved_count] = static_cast<uint32_t>(Offset(p.x, p.y));
                          moved_count += Screen::Contains(p.x, p.y) ? 1 : 0;
                        });
  }
  // A pixel in both walks toggles its mark twice; the rest are spots.
  for (std::size_t i = 0; i < clipped_count; ++i) marks_[clipped[i]] ^= kToggled;
  for (std::size_t i = 0; i < moved_count; ++i) marks_[moved[i]] ^= kToggled;
  bool fits = true;
  const auto add_spots = [&](const uint32_t* pixels, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
      const uint32_t offset = pixels[i];
      uint8_t& mark = marks_[offset];
      if ((mark & kToggled) == 0) continue;
      mark = static_cast<uint8_t>(mark & ~kToggled);
      if ((mark & kSpot) != 0) continue;
      if (spot_count_ == spots_.size()) {
        fits = false;
        continue;
      }
      mark |= kSpot;
      spots_[spot_count_++] = offset;
      const int x = static_cast<int>(offset % kScreenWidth_px);
      const int y = static_cast<int>(offset / kScreenWidth_px);
      spots_box_ = Union(spots_box_, {x, x, y, y});
    }
  };
  add_spots(clipped, clipped_count);
  add_spots(moved, moved_count);
  return fits;
}

void TileFootprint::RedrawThroughSpots(Shift at, const Crossings* kept_walks) {
  // A line is drawn again when a cell of its box holds a spot, which takes
  // some lines more, which draw nothing on the spots. Boxes are compared on the
  // canvas, where the recording has them, first with the box of all spots.
  const PixelBox spots = Shifted(spots_box_, -at.x, -at.y);
  const Shorts spots_left = Splat(spots.left), spots_right = Splat(spots.right);
  const Shorts spots_top = Splat(spots.top), spots_bottom = Splat(spots.bottom);
  const auto meets_spots = [&](Shorts left, Shorts right, Shorts top, Shorts bottom) {
    return (right >= spots_left) & (left <= spots_right) & (bottom >= spots_top) &
           (top <= spots_bottom);
  };
  // The spots counted over every rectangle of cells from the first cell of
  // the spots' box, after a row and a column of zeros: any box's count is then
  // four reads, however many cells it covers.
  const int cell_left = spots_box_.left >> kSumShift, cell_top = spots_box_.top >> kSumShift;
  const int columns = (spots_box_.right >> kSumShift) - cell_left + 1;
  const int rows = (spots_box_.bottom >> kSumShift) - cell_top + 1;
  const int stride = columns + 1;
  uint16_t* const sums = spot_sums_.data();
  std::fill_n(sums, (rows + 1) * stride, uint16_t{0});
  for (std::size_t spot = 0; spot < spot_count_; ++spot) {
    const int x = static_cast<int>(spots_[spot] % kScreenWidth_px) >> kSumShift;
    const int y = static_cast<int>(spots_[spot] / kScreenWidth_px) >> kSumShift;
    ++sums[(y - cell_top + 1) * stride + x - cell_left + 1];
  }
  for (int row = 1; row <= rows; ++row) {
    uint16_t* const sum = sums + row * stride;
    int in_row = 0;
    for (int column = 1; column <= columns; ++column) {
      in_row += sum[column];
      sum[column] = static_cast<uint16_t>(sum[column - stride] + in_row);
    }
  }
  const auto holds_spot = [&](const PixelBox& box) {
    const int left = std::max(box.left, spots_box_.left) >> kSumShift;
    const int right = std::min(box.right, spots_box_.right) >> kSumShift;
    const int top = std::max(box.top, spots_box_.top) >> kSumShift;
    const int bottom = std::min(box.bottom, spots_box_.bottom) >> kSumShift;
    if (left > right || top > bottom) return false;
    const uint16_t* const first = sums + (top - cell_top) * stride;
    const uint16_t* const end = sums + (bottom - cell_top + 1) * stride;
    const int from = left - cell_left, to = right - cell_left + 1;
    return end[to] - end[from] - first[to] + first[from] > 0;
  };
  uint8_t* const redrawn = redrawn_.attributes().data();
  std::size_t next_crossing = kept_walks != nullptr ? kept_walks->first : 0;
  const auto draw_if_through_spots = [&](std::size_t line) {
    if (!holds_spot(Shifted(boxes_.box(line), at.x, at.y))) return;
    if (kept_walks != nullptr) {
      // A crossing's walk as AddSpots kept it, clipped as here.
      while (next_crossing < kept_walks->end && crossings_[next_crossing] < line) ++next_crossing;
      if (next_crossing < kept_walks->end && crossings_[next_crossing] == line) {
        const std::size_t k = next_crossing - kept_walks->first;
        const uint8_t colour = recording_.colour(line);
        for (std::size_t pixel = k == 0 ? 0 : walk_ends_[k - 1]; pixel < walk_ends_[k]; ++pixel) {
          redrawn[walk_pixels_[pixel]] = colour;
        }
        return;
      }
    }
    const RecordedLine& l = recording_.line(line);
    DrawLine(redrawn_, l.from_x + at.x, l.from_y + at.y, l.to_x + at.x, l.to_y + at.y,
             recording_.colour(line));
  };
  boxes_.ForEachWhose(meets_spots, draw_if_through_spots);
}

void TileFootprint::ClearSpots() {
  for (std::size_t spot = 0; spot < spot_count_; ++spot) {
    marks_[spots_[spot]] = 0;
  }
  spot_count_ = 0;
  spots_box_ = {};
}

}  // namespace kaleidoscope
