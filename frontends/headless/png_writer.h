// Writes an exported picture as an indexed-colour PNG, 4 bits per pixel.
//
//   OutputFile file;
//   if (!file.Open("out.png", "'out.png'") || !WritePng(file, picture, palette) ||
//       !file.Commit()) {
//     std::cerr << file.error() << '\n';
//   }
//
// Pixel values are the attributes and the 16 palette entries their colours,
// so the file keeps exactly what the program drew, at the picture's size.
#pragma once

#include "frontends/picture/export_picture.h"
#include "frontends/headless/output_file.h"
#include "platform/frontend/palette.h"

namespace kaleidoscope {

// False, with the file failed (OutputFile::error()), if the encoder or the file failed.
// Throws std::bad_alloc when memory runs out, as every allocation does.
bool WritePng(OutputFile& file, const ExportPicture& picture, const Palette& palette);

}  // namespace kaleidoscope
