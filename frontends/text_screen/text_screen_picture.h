// The 80 x 25 text screen as a picture, as VGA text mode shows it: light grey
// characters on black, 8 x 16 pixels a cell, so 640 x 400 pixels, centred in
// the 640 x 480 picture a front end shows the graphics screen in.
//
//   TextRows rows;
//   AddTextLine(rows, line);                        // as the program writes its lines
//   std::vector<uint32_t> argb(kScreenWidth_px * kScreenHeight_px);
//   PaintTextRows(rows, font, argb);                // font: an 8 x 16 PsfFont
//
// The rows hold code page 866 bytes; a character the font has no glyph for is
// left blank.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "frontends/text_screen/psf_font.h"

namespace kaleidoscope {

inline constexpr int kCellWidth_px = 8;
inline constexpr int kCellHeight_px = 16;
inline constexpr int kTextScreenColumns = 80;
inline constexpr int kTextScreenRows = 25;

// The rows written since the text screen was cleared, top to bottom.
using TextRows = std::vector<std::string>;

// A line written at the start of a row, as the text screen takes it: 80 bytes a
// row, the rest on the next, and the top row gone when a 26th would begin.
void AddTextLine(TextRows& rows, std::string_view cp866);

// The characters of `rows` other than blanks, each once, for choosing a font.
std::u32string CharactersOn(const TextRows& rows);

// Paints `rows` into `argb` (0xAARRGGBB, 640 x 480, rows top to bottom), all of it:
// the margins above and below black too. `font` must be 8 x 16.
void PaintTextRows(const TextRows& rows, const PsfFont& font, std::span<uint32_t> argb);

}  // namespace kaleidoscope
