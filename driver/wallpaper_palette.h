// The eight colours the program sets at start, in the order it sets them.
// The other attributes keep the colours of the freshly selected screen.
#pragma once

#include <array>
#include <cstdint>

namespace kaleidoscope {

struct PaletteSetting {
  int attribute;
  int32_t colour;  // red + 256 * green + 65536 * blue
};

inline constexpr std::array<PaletteSetting, 8> WallpaperPalette = {{
    {0, 0x1E0000},   // dark blue, the background
    {7, 0x3F0000},   // full blue
    {9, 0x3F2020},   // light blue
    {4, 0x00003F},   // full red
    {8, 0x003F00},   // full green
    {10, 0x203F20},  // light green
    {14, 0x003F3F},  // yellow
    {6, 0x14283C},   // light brown
}};

}  // namespace kaleidoscope
