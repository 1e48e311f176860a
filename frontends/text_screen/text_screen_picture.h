// The 80 x 25 text screen as a picture, as VGA text mode shows it: light grey
// characters on black, 8 x 16 pixels a cell, so 640 x 400 pixels, centred in
// the 640 x 480 picture a front end shows the graphics screen in.
//
//   std::vector<uint32_t> argb(kScreenWidth_px * kScreenHeight_px);
//   PaintTextScreen(text, font, argb);                // font: an 8 x 16 PsfFont
//
// The cells hold code page 866 bytes; a character the font has no glyph for is
// left blank.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "frontends/text_screen/psf_font.h"
#include "platform/frontend/text_screen.h"

namespace kaleidoscope {

inline constexpr int kCellWidth_px = 8;
inline constexpr int kCellHeight_px = 16;

// The characters on the text screen other than blanks, each once, for choosing a font.
std::u32string CharactersOn(const TextScreen& text);

// Paints `text` into `argb` (0xAARRGGBB, 640 x 480, rows top to bottom), all of it:
// the margins above and below black too. `font` must be 8 x 16.
void PaintTextScreen(const TextScreen& text, const PsfFont& font, std::span<uint32_t> argb);

}  // namespace kaleidoscope
