// A PC console font in the PSF format (version 1 or 2), as the Linux console
// loads it: glyphs of one fixed size, a bit per pixel, and a table of the
// characters each glyph draws.
//
//   std::optional<PsfFont> font = PsfFont::Parse(bytes);   // the file, unpacked
//   if (font && font->Covers(U'Ш')) {
//     const uint8_t* rows = font->Glyph(U'Ш');   // height_px() rows of row_bytes()
//   }
//
// A font without a table draws ASCII only, for which glyph and code agree in
// every PC code page; anything else it would draw is a guess.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <unordered_map>
#include <vector>

namespace kaleidoscope {

class PsfFont {
 public:
  // Nothing when the bytes are no whole PSF font: a wrong magic number, a header or
  // glyphs cut short, a size of 0 or above 64 pixels.
  static std::optional<PsfFont> Parse(std::span<const uint8_t> bytes);

  int width_px() const { return width_px_; }
  int height_px() const { return height_px_; }
  // Bytes of one row of a glyph; the leftmost pixel is the top bit of the first.
  int row_bytes() const { return (width_px_ + 7) / 8; }

  bool Covers(char32_t character) const { return glyph_of_.contains(character); }

  // The glyph's rows, or nullptr if the font has none for `character`.
  const uint8_t* Glyph(char32_t character) const;

 private:
  int width_px_ = 0;
  int height_px_ = 0;
  std::vector<uint8_t> glyphs_;
  std::unordered_map<char32_t, uint32_t> glyph_of_;
};

}  // namespace kaleidoscope
