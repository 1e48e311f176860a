#include "pattern/footprint/crossing_shapes.h"

#include <algorithm>

namespace kaleidoscope::footprint {

const CrossingShapes::Shape* CrossingShapes::Add(uint64_t key, std::span<const PixelStep> walk,
                                                 std::span<const PixelStep> spots) {
  const std::size_t steps = walk.size() + spots.size();
  if (shape_count_ == kMostShapes || steps > kSteps - step_count_) return nullptr;
  std::size_t slot = SlotOf(key);
  while (keys_[slot] != 0) {
    if (keys_[slot] == key) return &shapes_[slot];
    slot = (slot + 1) % kSlots;
  }
  keys_[slot] = key;
  shapes_[slot] = {static_cast<uint32_t>(step_count_), static_cast<uint16_t>(walk.size()),
                   static_cast<uint16_t>(spots.size())};
  std::copy(walk.begin(), walk.end(), steps_.begin() + static_cast<std::ptrdiff_t>(step_count_));
  step_count_ += walk.size();
  std::copy(spots.begin(), spots.end(), steps_.begin() + static_cast<std::ptrdiff_t>(step_count_));
  step_count_ += spots.size();
  ++shape_count_;
  return &shapes_[slot];
}

}  // namespace kaleidoscope::footprint
