// The 640 x 480 graphics screen as one attribute (0-15) per pixel.
//
//   Screen screen;                 // all attribute 0
//   if (screen.Contains(x, y)) screen.Set(x, y, 4);
//   uint8_t a = screen.Get(x, y);  // x, y must lie on the screen
//   Screen scratch(Screen::kUnfilled);   // each pixel to be set before it is read
//
// The screen holds palette indices only; turning them into RGB is the front
// end's job, so a palette change recolours what is already drawn for free.
#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace kaleidoscope {

inline constexpr int kScreenWidth_px = 640;
inline constexpr int kScreenHeight_px = 480;

class Screen {
 public:
  // All attribute 0.
  Screen() : attributes_{} {}
  // Left as the memory comes, for a scratch screen whose user sets each pixel
  // before reading it: none of its pages is touched until then.
  struct Unfilled {};
  static constexpr Unfilled kUnfilled{};
  explicit Screen(Unfilled) {}

  static constexpr bool Contains(int x, int y) {
    return x >= 0 && x < kScreenWidth_px && y >= 0 && y < kScreenHeight_px;
  }

  // Unchecked: the caller has clipped (x, y) to the screen.
  uint8_t Get(int x, int y) const { return attributes_[Index(x, y)]; }
  void Set(int x, int y, uint8_t attribute) { attributes_[Index(x, y)] = attribute; }

  void Fill(uint8_t attribute) { attributes_.fill(attribute); }

  // Row-major, kScreenWidth_px attributes per row.
  std::span<const uint8_t> attributes() const { return attributes_; }
  std::span<uint8_t> attributes() { return attributes_; }

 private:
  static constexpr std::size_t Index(int x, int y) {
    return static_cast<std::size_t>(y) * kScreenWidth_px + static_cast<std::size_t>(x);
  }

  std::array<uint8_t, kScreenWidth_px * kScreenHeight_px> attributes_;
};

}  // namespace kaleidoscope
