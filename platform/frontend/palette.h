// The 16-entry palette of the graphics screen, 6 bits per channel.
//
//   Palette palette = Palette::VgaDefault();
//   palette[4] = Rgb18{63, 0, 0};
//   uint8_t r8 = ToEightBit(palette[4].red);   // 255
#pragma once

#include <array>
#include <cstdint>

namespace kaleidoscope {

inline constexpr int kAttributeCount = 16;
inline constexpr uint8_t kHighestAttribute = 15;

// One colour: red, green and blue intensities 0 to 63.
struct Rgb18 {
  uint8_t red = 0;
  uint8_t green = 0;
  uint8_t blue = 0;
  friend bool operator==(const Rgb18&, const Rgb18&) = default;
};

// Spreads a 6-bit intensity over 0-255 so that 0 and 63 hit the ends exactly.
constexpr uint8_t ToEightBit(uint8_t six_bit) {
  return static_cast<uint8_t>((six_bit * 255 + 31) / 63);
}

class Palette {
 public:
  // The 16 colours a freshly selected 640 x 480 screen starts with: four
  // levels 0, 21, 42, 63, and brown in place of dark yellow.
  static Palette VgaDefault();

  Rgb18& operator[](int attribute) { return entries_[static_cast<std::size_t>(attribute)]; }
  const Rgb18& operator[](int attribute) const {
    return entries_[static_cast<std::size_t>(attribute)];
  }
  friend bool operator==(const Palette&, const Palette&) = default;

 private:
  std::array<Rgb18, kAttributeCount> entries_{};
};

}  // namespace kaleidoscope
