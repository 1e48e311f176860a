// Writes the graphics screen as a 640 x 480 indexed-colour PNG.
//
//   std::string error;
//   if (!WritePng("out.png", screen, palette, error)) std::cerr << error << '\n';
//
// Pixel values are the attributes and the 16 palette entries their colours,
// so the file keeps exactly what the program drew. The file is written next
// to its final name and renamed into place, so a failed write leaves nothing.
#pragma once

#include <string>

#include "platform/frontend/palette.h"
#include "platform/frontend/screen.h"

namespace kaleidoscope {

// False, with a message naming the path and the cause in `error`, if the file cannot be written.
// Throws std::bad_alloc, leaving no file, when memory runs out, as every allocation does.
bool WritePng(const std::string& path, const Screen& screen, const Palette& palette,
              std::string& error);

}  // namespace kaleidoscope
