#include <cstddef>
#include <cstdint>

#include "pattern/footprint/line_boxes.h"
#include "pattern/footprint/tile_footprint.h"

namespace kaleidoscope {

using namespace footprint;

const TileFootprint::Crossings* TileFootprint::CrossingsOf(const Edge& edge) {
  // A line crosses the edge when its box reaches from the screen's side of it
  // past it; rows and columns are left out, as they keep their pixels. The
  // pixels beyond a left or top edge come before the boundary, those beyond a
  // right or bottom edge after it.
  const bool vertical = edge.side == kLeft || edge.side == kRight;
  const int boundary = edge.side == kLeft || edge.side == kTop ? edge.at : edge.at + 1;
  for (std::size_t i = 0; i < crossing_set_count_; ++i) {
    const Crossings& set = crossing_sets_[i];
    if (set.vertical == vertical && set.boundary == boundary) return set.fits ? &set : nullptr;
  }
  if (crossing_set_count_ == crossing_sets_.size()) return nullptr;
  Crossings& set = crossing_sets_[crossing_set_count_++];
  set = Crossings{
      .vertical = vertical, .boundary = boundary, .first = static_cast<uint32_t>(crossing_count_)};
  // Both ends of a box's side that reaches across the boundary differ, so a
  // slanted one is a box with both sides longer than a pixel.
  const Shorts before = Splat(boundary - 1);
  const Shorts after = Splat(boundary);
  const auto crosses = [&](Shorts left, Shorts right, Shorts top, Shorts bottom) {
    return vertical ? (left <= before) & (right >= after) & (top != bottom)
                    : (top <= before) & (bottom >= after) & (left != right);
  };
  const auto add = [&](std::size_t line) {
    if (crossing_count_ == crossings_.size()) {
      set.fits = false;
      return;
    }
    crossings_[crossing_count_++] = static_cast<uint16_t>(line);
  };
  boxes_.ForEachWhose(crosses, add);
  set.end = static_cast<uint32_t>(crossing_count_);
  return set.fits ? &set : nullptr;
}

}  // namespace kaleidoscope
