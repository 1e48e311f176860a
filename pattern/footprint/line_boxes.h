// The boxes of a recording's lines, side by side in 16-bit lanes, for
// finding the lines whose box passes a test eight at a time: the lines across
// an edge, and the lines through the spots.
//
//   LineBoxes boxes;
//   const PixelBox drawn = boxes.Take(recording, {320, 320, 240, 240});  // and the centre
//   boxes.ForEachWhose(
//       [&](Shorts left, Shorts right, Shorts top, Shorts bottom) { return right >= Splat(600); },
//       [&](std::size_t line) { Use(line); });   // in order, the lines reaching column 600
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "pattern/footprint/pixel_box.h"
#include "pattern/footprint/turtle_recording.h"

namespace kaleidoscope::footprint {

// Eight box sides at a time, with the compilers' vector types (SSE2 on x86-64,
// the 128-bit vectors of WebAssembly in the browser build).
using Shorts = int16_t __attribute__((vector_size(16)));
inline constexpr std::size_t kLanes = sizeof(Shorts) / sizeof(int16_t);

inline Shorts LoadShorts(const int16_t* at) {
  Shorts loaded;
  std::memcpy(&loaded, at, sizeof loaded);
  return loaded;
}

inline Shorts Splat(int value) {
  const auto v = static_cast<int16_t>(value);
  return Shorts{v, v, v, v, v, v, v, v};
}

inline bool AnySet(Shorts mask) {
  uint64_t halves[2];
  std::memcpy(halves, &mask, sizeof halves);
  return (halves[0] | halves[1]) != 0;
}

// One bit per set lane of a mask, lane 0 lowest.
inline unsigned LaneBits(Shorts mask) {
  // Each lane's low bit, moved to its place and added up across the lanes.
  const Shorts places{1, 2, 4, 8, 16, 32, 64, 128};
  const Shorts bits = mask & places;
  unsigned sum = 0;
  for (std::size_t lane = 0; lane < kLanes; ++lane) sum |= static_cast<uint16_t>(bits[lane]);
  return sum;
}

class LineBoxes {
 public:
  // Takes the boxes of the recording's lines, replacing those before: the box
  // around them and `around`, which must not be empty.
  PixelBox Take(const TurtleRecording& recording, const PixelBox& around);

  std::size_t size() const { return count_; }
  // Line `line`'s box, for a line below size().
  PixelBox box(std::size_t line) const {
    return {lines_.left[line], lines_.right[line], lines_.top[line], lines_.bottom[line]};
  }

  // Calls visit(line) in order for every line whose box passes `test`, which
  // takes eight boxes' left, right, top and bottom sides and gives a lane of
  // ones for each that passes. The boxes of eight lines at a time are read
  // only where the box around them passes, so `test` must pass a box that
  // holds one that passes. Beyond size() the boxes pass no test.
  template <typename Test, typename Visit>
  void ForEachWhose(Test&& test, Visit&& visit) const {
    const auto passing = [&test](const auto& boxes, std::size_t first) {
      const Shorts passes =
          test(LoadShorts(boxes.left.data() + first), LoadShorts(boxes.right.data() + first),
               LoadShorts(boxes.top.data() + first), LoadShorts(boxes.bottom.data() + first));
      return AnySet(passes) ? LaneBits(passes) : 0u;
    };
    const std::size_t block_count = (count_ + kLanes - 1) / kLanes;
    for (std::size_t first_block = 0; first_block < block_count; first_block += kLanes) {
      for (unsigned block_lanes = passing(blocks_, first_block); block_lanes != 0;
           block_lanes &= block_lanes - 1) {
        const std::size_t first =
            (first_block + static_cast<std::size_t>(std::countr_zero(block_lanes))) * kLanes;
        for (unsigned lanes = passing(lines_, first); lanes != 0; lanes &= lanes - 1) {
          visit(first + static_cast<std::size_t>(std::countr_zero(lanes)));
        }
      }
    }
  }

 private:
  // Boxes side by side, one array per side, read eight at a time.
  template <std::size_t kCount>
  struct Boxes {
    std::array<int16_t, kCount> left;
    std::array<int16_t, kCount> right;
    std::array<int16_t, kCount> top;
    std::array<int16_t, kCount> bottom;
  };
  // The query reads whole blocks of eight lines, and eight blocks at a time:
  // room for the last block's lanes past the last line, and for eight blocks
  // past the last block, all boxes that pass no test.
  static constexpr std::size_t kLineBoxes = TurtleRecording::kCapacity + kLanes;
  static constexpr std::size_t kBlockBoxes = TurtleRecording::kCapacity / kLanes + kLanes;

  Boxes<kLineBoxes> lines_;
  // The box around each eight lines.
  Boxes<kBlockBoxes> blocks_;
  std::size_t count_ = 0;
};

}  // namespace kaleidoscope::footprint
