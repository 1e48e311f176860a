// What a crossing does at its lone edge, kept by the crossing's shape: its
// ends clipped there, as steps from its `from` pixel, and its spots, as
// offsets from that pixel's. A wallpaper's patches meet a few hundred crossings, and a thousand
// wallpapers about 1,300 shapes in all, so nearly every crossing after the
// first wallpapers is one already worked out.
//
//   CrossingShapes shapes;   // large: keep one
//   const uint64_t key = CrossingShapes::Key(side, 3, -2, 5);
//   const CrossingShapes::Shape* shape = shapes.Find(key);
//   if (shape == nullptr) shape = shapes.Add(key, clipped, spots);   // null when out of room
//   if (shape != nullptr) Use(shape->clipped, shapes.spots(*shape));
//
// Room is fixed, so adding allocates nothing; once it is full, Add keeps
// nothing more and the caller works its crossings out each time.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace kaleidoscope::footprint {

// A pixel as a step from another, as a difference of their screen offsets
// (y * 640 + x), with the differences of the coordinates themselves for the
// spots' box.
struct PixelStep {
  int16_t dx;
  int16_t dy;
};

class CrossingShapes {
 public:
  // The line clipped at the lone edge: its ends, or none where nothing of it
  // is drawn.
  struct Clipped {
    bool drawn;
    PixelStep from;
    PixelStep to;
  };
  struct Shape {
    Clipped clipped;
    uint32_t first;  // the spots' offsets from here
    uint16_t spot_count;
    // The box around the spots, as steps from the `from` pixel.
    PixelStep spots_first;
    PixelStep spots_last;
  };

  // The shape of a line at its lone edge: the edge's side (0 to 3), how far
  // each end lies across the edge (from the screen's outermost pixels, more
  // than -2048 and less than 2048) and the difference of the ends along it.
  // Moved along the edge, a line keeps its shape, and its walk and spots move
  // with it.
  static uint64_t Key(int side, int across_from, int across_to, int along) {
    constexpr int kBias = 2048;
    const auto field = [](int value) { return static_cast<uint64_t>((value + kBias) & 0xFFF); };
    return uint64_t{1} << 63 | static_cast<uint64_t>(side & 3) << 36 | field(across_from) << 24 |
           field(across_to) << 12 | field(along);
  }

  // The shape kept under `key`, or null.
  const Shape* Find(uint64_t key) const {
    for (std::size_t slot = SlotOf(key);; slot = (slot + 1) % kSlots) {
      const uint64_t kept = slots_[slot];
      if ((kept & ~kShapeBits) == key) return &shapes_[(kept & kShapeBits) >> kShapeShift];
      if (kept == 0) return nullptr;
    }
  }
  // Keeps a shape not kept yet; null, and nothing kept, when out of room.
  const Shape* Add(uint64_t key, const Clipped& clipped, std::span<const PixelStep> spots);

  // As offsets from the `from` pixel's.
  std::span<const int32_t> spots(const Shape& shape) const {
    return {offsets_.data() + shape.first, shape.spot_count};
  }

 private:
  // A power of two, filled to three quarters at most, so that a search
  // ends on an empty slot soon.
  static constexpr std::size_t kSlots = 4096;
  static constexpr std::size_t kMostShapes = kSlots / 4 * 3;
  static constexpr std::size_t kOffsets = 1 << 16;

  static std::size_t SlotOf(uint64_t key) {
    return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15u) >> 52) % kSlots;
  }

  // A slot is a key with the number of its shape in bits a key leaves 0, so
  // that the table is small and a run that meets few shapes touches little of
  // the shapes, kept in the order they came; 0 for an empty slot: every key
  // has its top bit set.
  static constexpr int kShapeShift = 40;
  static constexpr uint64_t kShapeBits = uint64_t{0xFFF} << kShapeShift;
  static_assert(kMostShapes <= 0xFFF + 1);
  std::array<uint64_t, kSlots> slots_{};
  std::array<Shape, kMostShapes> shapes_;
  std::array<int32_t, kOffsets> offsets_;
  std::size_t offset_count_ = 0;
  std::size_t shape_count_ = 0;
};

}  // namespace kaleidoscope::footprint
