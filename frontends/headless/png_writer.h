// Writes an exported picture as a PNG: indexed colour, 4 bits per pixel,
// wherever every pixel is one of the 16 colours, else 8-bit RGB.
//
//   OutputFile file;
//   if (!file.Open("out.png", "'out.png'") || !WritePng(file, picture, palette) ||
//       !file.Commit()) {
//     std::cerr << file.error() << '\n';
//   }
//   WritePng(file, screen, palette);   // the screen as it is, 640 x 480
//
// Indexed, the pixel values are the attributes and the 16 palette entries
// their colours, so the file keeps exactly what the program drew, at the
// picture's size. A picture that blends colours (ExportPicture::blends()) is
// written in its colours: indexed still when none of them is a blend (each
// then the lowest attribute of its colour), else as RGB.
#pragma once

#include "frontends/headless/output_file.h"
#include "frontends/picture/export_picture.h"
#include "platform/frontend/palette.h"
#include "platform/frontend/screen.h"

namespace kaleidoscope {

// False, with the file failed (OutputFile::error()), if the encoder or the file failed.
// Throws std::bad_alloc when memory runs out, as every allocation does.
bool WritePng(OutputFile& file, const ExportPicture& picture, const Palette& palette);

// The same for the screen itself at its own size, which is what an
// ExportPicture of 640 x 480 holds: the same bytes, without the picture.
bool WritePng(OutputFile& file, const Screen& screen, const Palette& palette);

}  // namespace kaleidoscope
