#include "pattern/footprint/crossing_shapes.h"

#include <algorithm>
#include <cstdint>

#include "platform/frontend/screen.h"

namespace kaleidoscope::footprint {

const CrossingShapes::Shape* CrossingShapes::Add(uint64_t key, std::span<const PixelStep> walk,
                                                 std::span<const PixelStep> spots) {
  const std::size_t offsets = walk.size() + spots.size();
  if (shape_count_ == kMostShapes || offsets > kOffsets - offset_count_) return nullptr;
  std::size_t slot = SlotOf(key);
  while (slots_[slot].key != 0) {
    if (slots_[slot].key == key) return &slots_[slot].shape;
    slot = (slot + 1) % kSlots;
  }
  Shape& shape = slots_[slot].shape;
  shape = {.first = static_cast<uint32_t>(offset_count_),
           .walk_count = static_cast<uint16_t>(walk.size()),
           .spot_count = static_cast<uint16_t>(spots.size()),
           .spots_first = {INT16_MAX, INT16_MAX},
           .spots_last = {INT16_MIN, INT16_MIN}};
  const auto offset = [](PixelStep step) { return step.dy * kScreenWidth_px + step.dx; };
  for (const PixelStep step : walk) offsets_[offset_count_++] = offset(step);
  for (const PixelStep step : spots) {
    offsets_[offset_count_++] = offset(step);
    shape.spots_first = {std::min(shape.spots_first.dx, step.dx),
                         std::min(shape.spots_first.dy, step.dy)};
    shape.spots_last = {std::max(shape.spots_last.dx, step.dx),
                        std::max(shape.spots_last.dy, step.dy)};
  }
  slots_[slot].key = key;
  ++shape_count_;
  return &shape;
}

}  // namespace kaleidoscope::footprint
