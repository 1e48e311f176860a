/*
 * Adds shapes to a fixed hash table with linear probing: a slot holds the key and the shape's
 * number, while shapes and spot offsets are appended to arrays of their own.
 */
#include "pattern/footprint/crossing_shapes.h"

#include <algorithm>
#include <cstdint>

#include "platform/frontend/screen.h"

namespace kaleidoscope::footprint {

const CrossingShapes::Shape* CrossingShapes::Add(uint64_t key, const Clipped& clipped,
                                                 std::span<const PixelStep> spots) {
  // Checked before the search, so a full table gives null even for a key it holds. The cap on
  // shapes leaves slots empty, which ends the probing.
  if (shape_count_ == kMostShapes || spots.size() > kOffsets - offset_count_) return nullptr;
  std::size_t slot = SlotOf(key);
  while (slots_[slot] != 0) {
    if ((slots_[slot] & ~kShapeBits) == key) {
      return &shapes_[(slots_[slot] & kShapeBits) >> kShapeShift];
    }
    slot = (slot + 1) % kSlots;
  }
  Shape& shape = shapes_[shape_count_];
  // The box starts inverted so that the first spot sets both corners; without spots it stays
  // inverted.
  shape = {.clipped = clipped,
           .first = static_cast<uint32_t>(offset_count_),
           .spot_count = static_cast<uint16_t>(spots.size()),
           .spots_first = {INT16_MAX, INT16_MAX},
           .spots_last = {INT16_MIN, INT16_MIN}};
  for (const PixelStep step : spots) {
    offsets_[offset_count_++] = step.dy * kScreenWidth_px + step.dx;
    shape.spots_first = {std::min(shape.spots_first.dx, step.dx),
                         std::min(shape.spots_first.dy, step.dy)};
    shape.spots_last = {std::max(shape.spots_last.dx, step.dx),
                        std::max(shape.spots_last.dy, step.dy)};
  }
  slots_[slot] = key | static_cast<uint64_t>(shape_count_) << kShapeShift;
  ++shape_count_;
  return &shape;
}

}  // namespace kaleidoscope::footprint
