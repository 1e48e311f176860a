#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "pattern/footprint/canvas_geometry.h"
#include "pattern/footprint/crossing_shapes.h"
#include "pattern/footprint/draw_recording.h"
#include "pattern/footprint/line_boxes.h"
#include "pattern/footprint/tile_footprint.h"
#include "platform/graphics/line.h"
#include "platform/graphics/line_walk.h"

namespace kaleidoscope {

using namespace footprint;

namespace {

// A pixel's mark, among those of its word, once it is among the spots.
constexpr std::size_t kMarkBits = 64;

// Cells of 4 x 4 pixels, for telling quickly whether a box may hold a spot.
constexpr int kSumShift = 2;

}  // namespace

void TileFootprint::FindCrossingPixels(std::size_t line, Shift at, Shift base, bool base_clips,
                                       CrossingPixels& pixels) const {
  const RecordedLine& l = recording_.line(line);
  // Both walks on the screen: the line clipped at `at`, and the line clipped
  // at `base` (or not at all) and moved over to `at`; as steps from the
  // line's `from` pixel at `at`.
  const int origin_x = l.from_x + at.x, origin_y = l.from_y + at.y;
  const auto step = [origin_x, origin_y](line_walk::WalkPoint p) {
    return PixelStep{static_cast<int16_t>(p.x - origin_x), static_cast<int16_t>(p.y - origin_y)};
  };
  int x1 = origin_x, y1 = origin_y, x2 = l.to_x + at.x, y2 = l.to_y + at.y;
  const bool drawn_at = ClipLine(x1, y1, x2, y2);
  pixels.clipped = {.drawn = drawn_at, .from = step({x1, y1}), .to = step({x2, y2})};
  int mx1 = l.from_x + base.x, my1 = l.from_y + base.y, mx2 = l.to_x + base.x,
      my2 = l.to_y + base.y;
  const bool drawn_on_base = !base_clips || ClipLine(mx1, my1, mx2, my2);
  mx1 += at.x - base.x, mx2 += at.x - base.x, my1 += at.y - base.y, my2 += at.y - base.y;
  pixels.walk_count = 0;
  pixels.spot_count = 0;
  const auto add_spot = [&](line_walk::WalkPoint p) {
    pixels.spots[pixels.spot_count++] = step(p);
  };
  // A walk takes one pixel per step along its major axis, the rows of a
  // steep line and the columns of any other. Where both walks have the same
  // major axis, a pixel lies in both only when, at the same step along it,
  // they take the same pixel: the walks are compared step by step.
  const auto steep = [](int ax, int ay, int bx, int by) {
    return std::abs(by - ay) >= std::abs(bx - ax);
  };
  if (drawn_at && drawn_on_base && steep(x1, y1, x2, y2) == steep(mx1, my1, mx2, my2)) {
    const bool rows = steep(x1, y1, x2, y2);
    const auto major = [rows](line_walk::WalkPoint p) { return rows ? p.y : p.x; };
    const auto minor = [rows](line_walk::WalkPoint p) { return rows ? p.x : p.y; };
    // The clipped walk's minor coordinate at each step, and whether the
    // moved walk took the same pixel there.
    std::array<int16_t, kMostWalkPixels> minors;
    std::array<bool, kMostWalkPixels> shared;
    const int first_major = rows ? std::min(y1, y2) : std::min(x1, x2);
    const int end_major = (rows ? std::max(y1, y2) : std::max(x1, x2)) + 1;
    line_walk::WalkLineEvenly(x1, y1, x2, y2, line_walk::WalkPoint{}, [&](line_walk::WalkPoint p) {
      pixels.walk[pixels.walk_count++] = step(p);
      const auto at_step = static_cast<std::size_t>(major(p) - first_major);
      minors[at_step] = static_cast<int16_t>(minor(p));
      shared[at_step] = false;
    });
    line_walk::WalkLineEvenly(
        mx1, my1, mx2, my2, line_walk::WalkPoint{}, [&](line_walk::WalkPoint p) {
          const int at_major = major(p);
          if (at_major >= first_major && at_major < end_major &&
              minors[static_cast<std::size_t>(at_major - first_major)] == minor(p)) {
            shared[static_cast<std::size_t>(at_major - first_major)] = true;
          } else if (Screen::Contains(p.x, p.y)) {
            add_spot(p);
          }
        });
    for (int at_major = first_major; at_major < end_major; ++at_major) {
      const auto at_step = static_cast<std::size_t>(at_major - first_major);
      if (shared[at_step]) continue;
      const int minor_at = minors[at_step];
      add_spot(rows ? line_walk::WalkPoint{minor_at, at_major}
                    : line_walk::WalkPoint{at_major, minor_at});
    }
    return;
  }
  // Otherwise the moved walk's pixels on the screen are looked for among the
  // clipped walk's, a handful each.
  if (drawn_at) {
    line_walk::WalkLineEvenly(x1, y1, x2, y2, line_walk::WalkPoint{}, [&](line_walk::WalkPoint p) {
      pixels.walk[pixels.walk_count++] = step(p);
    });
  }
  std::array<bool, kMostWalkPixels> shared{};
  if (drawn_on_base) {
    line_walk::WalkLineEvenly(
        mx1, my1, mx2, my2, line_walk::WalkPoint{}, [&](line_walk::WalkPoint p) {
          if (!Screen::Contains(p.x, p.y)) return;
          const PixelStep moved = step(p);
          for (std::size_t k = 0; k < pixels.walk_count; ++k) {
            if (pixels.walk[k].dx == moved.dx && pixels.walk[k].dy == moved.dy) {
              shared[k] = true;
              return;
            }
          }
          add_spot(p);
        });
  }
  for (std::size_t k = 0; k < pixels.walk_count; ++k) {
    if (!shared[k]) pixels.spots[pixels.spot_count++] = pixels.walk[k];
  }
}

bool TileFootprint::KeepCrossingPixels(int origin_x, int origin_y,
                                       const CrossingShapes::Clipped& clipped,
                                       std::span<const int32_t> spots, const PixelBox& spots_box,
                                       ClippedLine* kept) {
  if (kept != nullptr) {
    *kept = {.drawn = clipped.drawn,
             .from_x = static_cast<int16_t>(origin_x + clipped.from.dx),
             .from_y = static_cast<int16_t>(origin_y + clipped.from.dy),
             .to_x = static_cast<int16_t>(origin_x + clipped.to.dx),
             .to_y = static_cast<int16_t>(origin_y + clipped.to.dy)};
  }
  if (spots.empty()) return true;
  spots_box_ = Union(spots_box_, Shifted(spots_box, origin_x, origin_y));
  const int origin = Offset(origin_x, origin_y);
  bool fits = true;
  for (const int32_t spot : spots) {
    const auto offset = static_cast<uint32_t>(origin + spot);
    uint64_t& marks = spot_marks_[offset / kMarkBits];
    const uint64_t mark = uint64_t{1} << (offset % kMarkBits);
    if ((marks & mark) != 0) continue;
    if (spot_count_ == spots_.size()) {
      fits = false;
      continue;
    }
    marks |= mark;
    spots_[spot_count_++] = offset;
  }
  return fits;
}

bool TileFootprint::KeepCrossingPixels(int origin_x, int origin_y, const CrossingPixels& pixels,
                                       ClippedLine* kept) {
  std::array<int32_t, 2 * kMostWalkPixels> spots;
  PixelBox box;
  for (std::size_t k = 0; k < pixels.spot_count; ++k) {
    const PixelStep step = pixels.spots[k];
    spots[k] = step.dy * kScreenWidth_px + step.dx;
    box = Union(box, {step.dx, step.dx, step.dy, step.dy});
  }
  return KeepCrossingPixels(origin_x, origin_y, pixels.clipped, {spots.data(), pixels.spot_count},
                            box, kept);
}

bool TileFootprint::AddSpots(std::size_t line, Shift at, Shift base, bool base_clips,
                             ClippedLine* kept) {
  FindCrossingPixels(line, at, base, base_clips, crossing_pixels_);
  const RecordedLine& l = recording_.line(line);
  return KeepCrossingPixels(l.from_x + at.x, l.from_y + at.y, crossing_pixels_, kept);
}

bool TileFootprint::AddLoneEdgeSpots(std::size_t line, Side side, Shift lone_edge,
                                     ClippedLine* kept) {
  // The line's shape: how far its ends lie across the edge, from the
  // screen's outermost pixels, and how far apart along it.
  const RecordedLine& l = recording_.line(line);
  const int from_x = l.from_x + lone_edge.x, from_y = l.from_y + lone_edge.y;
  const int to_x = l.to_x + lone_edge.x, to_y = l.to_y + lone_edge.y;
  // A shape with ends so far off that its key cannot hold them is worked
  // out each time; a recording within the canvas has none.
  constexpr int kFarthest = 2047;
  if (std::max({std::abs(from_x), std::abs(from_y), std::abs(to_x), std::abs(to_y)}) >
      kFarthest - kScreenWidth_px) [[unlikely]] {
    return AddSpots(line, lone_edge, {}, false, kept);
  }
  uint64_t key = 0;
  switch (side) {
    case kLeft:
      key = CrossingShapes::Key(side, from_x, to_x, to_y - from_y);
      break;
    case kRight:
      key = CrossingShapes::Key(side, from_x - kRightmost, to_x - kRightmost, to_y - from_y);
      break;
    case kTop:
      key = CrossingShapes::Key(side, from_y, to_y, to_x - from_x);
      break;
    case kBottom:
      key = CrossingShapes::Key(side, from_y - kBottommost, to_y - kBottommost, to_x - from_x);
      break;
  }
  const CrossingShapes::Shape* shape = shapes_.Find(key);
  if (shape == nullptr) {
    FindCrossingPixels(line, lone_edge, {}, false, crossing_pixels_);
    shape = shapes_.Add(key, crossing_pixels_.clipped,
                        {crossing_pixels_.spots.data(), crossing_pixels_.spot_count});
    if (shape == nullptr) return KeepCrossingPixels(from_x, from_y, crossing_pixels_, kept);
  }
  const PixelBox box{shape->spots_first.dx, shape->spots_last.dx, shape->spots_first.dy,
                     shape->spots_last.dy};
  return KeepCrossingPixels(from_x, from_y, shape->clipped, shapes_.spots(*shape), box, kept);
}

void TileFootprint::RedrawThroughSpots(Shift at, const Crossings* kept_lines) {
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
  // The lines whose box meets the spots', then those of them whose box holds
  // a spot, each in a loop of its own, then the drawing, so that no loop
  // waits on another's branches.
  std::size_t candidates = 0;
  boxes_.ForEachWhose(meets_spots, [&](std::size_t line) {
    redrawn_lines_[candidates++] = static_cast<uint32_t>(line);
  });
  std::size_t through_spots = 0;
  for (std::size_t i = 0; i < candidates; ++i) {
    const uint32_t line = redrawn_lines_[i];
    redrawn_lines_[through_spots] = line;
    through_spots += holds_spot(Shifted(boxes_.box(line), at.x, at.y)) ? 1 : 0;
  }
  // A crossing as AddSpots kept it, clipped as here, in place of the line:
  // the crossings are in the lines' order, as the lines drawn are.
  LineDrawer drawer(redrawn_);
  std::size_t next_crossing = kept_lines != nullptr ? kept_lines->first : 0;
  const std::size_t end_crossing = kept_lines != nullptr ? kept_lines->end : 0;
  for (std::size_t i = 0; i < through_spots; ++i) {
    const uint32_t line = redrawn_lines_[i];
    const uint8_t colour = recording_.colour(line);
    while (next_crossing < end_crossing && crossings_[next_crossing] < line) ++next_crossing;
    if (next_crossing < end_crossing && crossings_[next_crossing] == line) [[unlikely]] {
      const ClippedLine& c = kept_lines_[next_crossing - kept_lines->first];
      if (c.drawn) drawer.DrawOnScreen(c.from_x, c.from_y, c.to_x, c.to_y, colour);
      continue;
    }
    const RecordedLine& l = recording_.line(line);
    drawer.Draw(l.from_x + at.x, l.from_y + at.y, l.to_x + at.x, l.to_y + at.y, colour);
  }
}

void TileFootprint::ClearSpots() {
  for (std::size_t spot = 0; spot < spot_count_; ++spot) {
    spot_marks_[spots_[spot] / kMarkBits] = 0;
  }
  spot_count_ = 0;
  spots_box_ = {};
}

}  // namespace kaleidoscope
