// Writes a square picture as an 8-bit RGB PNG, as icons want them.
//
//   std::string error;
//   if (!WriteRgbPng("48x48.png", square, error)) std::cerr << error << '\n';
//
// The file is written next to its final name and renamed into place, so a
// failed write leaves nothing and a build never sees half an icon.
#pragma once

#include <string>

#include "app/icon_maker/icon_square.h"

namespace kaleidoscope {

// False, with a message naming the path and the cause in `error`, if the file cannot be written.
bool WriteRgbPng(const std::string& path, const SquareImage& square, std::string& error);

}  // namespace kaleidoscope
