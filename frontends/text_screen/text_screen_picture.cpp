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
constexpr int kTop_px = (kScreenHeight_px - kTextScreenRows * kCellHeight_px) / 2;

static_assert(kTextScreenColumns * kCellWidth_px == kScreenWidth_px);

}  // namespace

void AddTextLine(TextRows& rows, std::string_view cp866) {
  do {
    rows.emplace_back(cp866.substr(0, kTextScreenColumns));
    cp866.remove_prefix(std::min<std::size_t>(cp866.size(), kTextScreenColumns));
  } while (!cp866.empty());
  if (rows.size() > kTextScreenRows) {
    rows.erase(rows.begin(), rows.end() - kTextScreenRows);
  }
}

std::u32string CharactersOn(const TextRows& rows) {
  std::u32string characters;
  for (const std::string& row : rows) {
    for (const char byte : row) {
      const char32_t character = Cp866ToUnicode(static_cast<unsigned char>(byte));
      if (character != U' ' && characters.find(character) == std::u32string::npos) {
        characters += character;
      }
    }
  }
  return characters;
}

void PaintTextRows(const TextRows& rows, const PsfFont& font, std::span<uint32_t> argb) {
  std::fill(argb.begin(), argb.end(), kBlack);
  for (std::size_t row = 0; row < rows.size() && row < kTextScreenRows; ++row) {
    const std::string& cells = rows[row];
    for (std::size_t column = 0; column < cells.size() && column < kTextScreenColumns; ++column) {
      const uint8_t* glyph = font.Glyph(Cp866ToUnicode(static_cast<unsigned char>(cells[column])));
      if (glyph == nullptr) continue;
      const std::size_t left = column * kCellWidth_px;
      for (std::size_t y = 0; y < kCellHeight_px; ++y) {
        const std::size_t top = kTop_px + row * kCellHeight_px + y;
        uint32_t* out = argb.data() + top * kScreenWidth_px + left;
        for (int x = 0; x < kCellWidth_px; ++x) {
          if ((glyph[y] & (0x80 >> x)) != 0) out[x] = kLightGrey;
        }
      }
    }
  }
}

}  // namespace kaleidoscope
