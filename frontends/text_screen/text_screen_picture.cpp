/*
 * Collects the distinct characters of a code page 866 text screen, and draws that screen into a
 * 32-bit picture with a bitmap font. Both functions walk the rows and convert each byte through
 * Cp866ToUnicode, so the characters a font is chosen by are the ones later looked up in it.
 */
#include "frontends/text_screen/text_screen_picture.h"

#include <algorithm>
#include <cstddef>

#include "frontends/console/cp866.h"
#include "platform/frontend/screen.h"

namespace kaleidoscope {

namespace {

// Attribute 7 of the text mode's palette on attribute 0.
constexpr uint32_t kLightGrey = 0xFFAAAAAA;
constexpr uint32_t kBlack = 0xFF000000;
// Half of the 80 lines that 400 lines of text leave free in 480, so 40 above and 40 below.
constexpr int kTop_px = (kScreenHeight_px - kTextRows * kCellHeight_px) / 2;

static_assert(kTextColumns * kCellWidth_px == kScreenWidth_px);

}  // namespace

std::u32string CharactersOn(const TextScreen& text) {
  std::u32string characters;
  for (int row = 0; row < kTextRows; ++row) {
    for (const char byte : text.Row(row)) {
      const char32_t character = Cp866ToUnicode(static_cast<unsigned char>(byte));
      if (character != U' ' && characters.find(character) == std::u32string::npos) {
        characters += character;
      }
    }
  }
  return characters;
}

void PaintTextScreen(const TextScreen& text, const PsfFont& font, std::span<uint32_t> argb) {
  std::fill(argb.begin(), argb.end(), kBlack);
  for (int row = 0; row < kTextRows; ++row) {
    const std::string cells = text.Row(row);
    for (std::size_t column = 0; column < cells.size(); ++column) {
      const uint8_t* glyph = font.Glyph(Cp866ToUnicode(static_cast<unsigned char>(cells[column])));
      if (glyph == nullptr) continue;
      const std::size_t left = column * kCellWidth_px;
      for (std::size_t y = 0; y < kCellHeight_px; ++y) {
        const std::size_t top = kTop_px + static_cast<std::size_t>(row) * kCellHeight_px + y;
        uint32_t* out = argb.data() + top * kScreenWidth_px + left;
        for (int x = 0; x < kCellWidth_px; ++x) {
          // One byte is one glyph row, which holds only for a font 8 pixels wide. Clear bits write
          // nothing, as the fill already made them black.
          if ((glyph[y] & (0x80 >> x)) != 0) out[x] = kLightGrey;
        }
      }
    }
  }
}

}  // namespace kaleidoscope
