/*
 * Turns the bytes of a PSF font file into a block of glyph bitmaps and a map from character to
 * glyph number. Parse reads the header of either version into the same few values, checks them
 * together, copies the glyphs and hands the bytes after them to that version's table reader. The
 * readers fill the map with glyph numbers below the header's count, and Glyph relies on that when
 * it turns a number into an offset without a bounds check.
 */
#include "frontends/text_screen/psf_font.h"

#include <algorithm>
#include <cstddef>

namespace kaleidoscope {

namespace {

constexpr int kLargestSide_px = 64;
constexpr uint8_t kPsf1Magic[] = {0x36, 0x04};
constexpr uint8_t kPsf2Magic[] = {0x72, 0xb5, 0x4a, 0x86};
constexpr uint8_t kPsf1Has512Glyphs = 0x01;
constexpr uint8_t kPsf1HasTable = 0x02 | 0x04;
constexpr uint32_t kPsf2HasTable = 0x01;
constexpr std::size_t kPsf2HeaderSize = 32;

// Reads four bytes without a bounds check, so the caller has to know they are there. Parse reads
// at offsets up to 28, whose last byte is 31, after checking for a 32-byte header.
uint32_t Little32(std::span<const uint8_t> bytes, std::size_t at) {
  return static_cast<uint32_t>(bytes[at]) | static_cast<uint32_t>(bytes[at + 1]) << 8 |
         static_cast<uint32_t>(bytes[at + 2]) << 16 | static_cast<uint32_t>(bytes[at + 3]) << 24;
}

bool StartsWith(std::span<const uint8_t> bytes, std::span<const uint8_t> magic) {
  if (bytes.size() < magic.size()) return false;
  for (std::size_t i = 0; i < magic.size(); ++i) {
    if (bytes[i] != magic[i]) return false;
  }
  return true;
}

// Version 1's table: for each glyph, 16-bit characters up to 0xFFFF; from 0xFFFE on,
// sequences of characters that make one, which a text screen never needs.
void ReadPsf1Table(std::span<const uint8_t> table, uint32_t glyphs,
                   std::unordered_map<char32_t, uint32_t>& glyph_of) {
  std::size_t at = 0;
  // Asking for two bytes each time means that a table cut short just ends the reading: a lone last
  // byte is ignored and the remaining glyphs get no characters.
  for (uint32_t glyph = 0; glyph < glyphs && at + 1 < table.size(); ++glyph) {
    bool sequences = false;
    while (at + 1 < table.size()) {
      // Low byte first: 0x28 0x04 gives 0x0428, the letter Ш.
      const uint16_t value = static_cast<uint16_t>(table[at] | table[at + 1] << 8);
      at += 2;
      if (value == 0xFFFF) break;
      if (value == 0xFFFE) sequences = true;
      // When two glyphs claim one character, the first keeps it, since try_emplace leaves an
      // existing entry alone.
      if (!sequences) glyph_of.try_emplace(value, glyph);
    }
  }
}

// Version 2's table: for each glyph, UTF-8 characters up to 0xFF; from 0xFE on,
// sequences, as in version 1.
void ReadPsf2Table(std::span<const uint8_t> table, uint32_t glyphs,
                   std::unordered_map<char32_t, uint32_t>& glyph_of) {
  std::size_t at = 0;
  for (uint32_t glyph = 0; glyph < glyphs && at < table.size(); ++glyph) {
    bool sequences = false;
    while (at < table.size()) {
      const uint8_t lead = table[at];
      if (lead == 0xFF) {
        ++at;
        break;
      }
      if (lead == 0xFE) {
        sequences = true;
        ++at;
        continue;
      }
      const int length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
      // The mask strips the length bits from the lead byte. For Ш, 0xD0 0xA8: the length is 2,
      // 0xD0 & 0x1F leaves 0x10, and 0x10 << 6 | 0x28 makes 0x428.
      char32_t character = length == 1 ? lead : lead & (0x7F >> length);
      for (int i = 1; i < length && at + static_cast<std::size_t>(i) < table.size(); ++i) {
        character = character << 6 | (table[at + static_cast<std::size_t>(i)] & 0x3F);
      }
      at += static_cast<std::size_t>(length);
      if (!sequences) glyph_of.try_emplace(character, glyph);
    }
  }
}

}  // namespace

std::optional<PsfFont> PsfFont::Parse(std::span<const uint8_t> bytes) {
  PsfFont font;
  uint32_t glyphs = 0;
  std::size_t glyphs_at = 0;
  std::size_t glyph_bytes = 0;
  bool has_table = false;
  bool version_2 = false;
  if (StartsWith(bytes, kPsf1Magic) && bytes.size() >= 4) {
    glyphs = (bytes[2] & kPsf1Has512Glyphs) != 0 ? 512 : 256;
    has_table = (bytes[2] & kPsf1HasTable) != 0;
    font.width_px_ = 8;
    font.height_px_ = bytes[3];
    glyphs_at = 4;
    glyph_bytes = bytes[3];
  } else if (StartsWith(bytes, kPsf2Magic) && bytes.size() >= kPsf2HeaderSize) {
    version_2 = true;
    glyphs_at = Little32(bytes, 8);
    has_table = (Little32(bytes, 12) & kPsf2HasTable) != 0;
    glyphs = Little32(bytes, 16);
    glyph_bytes = Little32(bytes, 20);
    // A side above 64 is cut to 65, which fits an int whatever the header says and still fails the
    // range check below.
    font.height_px_ =
        static_cast<int>(std::min<uint32_t>(Little32(bytes, 24), kLargestSide_px + 1));
    font.width_px_ = static_cast<int>(std::min<uint32_t>(Little32(bytes, 28), kLargestSide_px + 1));
    if (glyphs_at < kPsf2HeaderSize || glyphs > 0x10000) return std::nullopt;
  } else {
    return std::nullopt;
  }
  // The stated glyph size must match the one the sides give: 8 x 16 needs 16 bytes, 12 x 22 needs
  // 22 rows of 2 bytes, 44. With at most 0x10000 glyphs of at most 512 bytes, the product below
  // stays within 32 MiB.
  if (font.width_px_ < 1 || font.width_px_ > kLargestSide_px || font.height_px_ < 1 ||
      font.height_px_ > kLargestSide_px || glyphs == 0 ||
      glyph_bytes != static_cast<std::size_t>(font.height_px_ * font.row_bytes())) {
    return std::nullopt;
  }
  const std::size_t table_at = glyphs_at + glyphs * glyph_bytes;
  if (table_at > bytes.size()) return std::nullopt;
  font.glyphs_.assign(bytes.begin() + static_cast<std::ptrdiff_t>(glyphs_at),
                      bytes.begin() + static_cast<std::ptrdiff_t>(table_at));
  if (has_table) {
    const std::span<const uint8_t> table = bytes.subspan(table_at);
    if (version_2) {
      ReadPsf2Table(table, glyphs, font.glyph_of_);
    } else {
      ReadPsf1Table(table, glyphs, font.glyph_of_);
    }
  } else {
    // Maps each ASCII code to the glyph of the same number; higher codes stay uncovered.
    for (char32_t c = 0; c < 0x80 && c < glyphs; ++c) font.glyph_of_.emplace(c, c);
  }
  return font;
}

// The pointer leads into the font's own storage, so it is good only while the font lives. In an 8
// x 16 font glyph 65 starts at byte 65 * 16 = 1040.
const uint8_t* PsfFont::Glyph(char32_t character) const {
  const auto found = glyph_of_.find(character);
  if (found == glyph_of_.end()) return nullptr;
  return glyphs_.data() + static_cast<std::size_t>(found->second) *
                              static_cast<std::size_t>(height_px_ * row_bytes());
}

}  // namespace kaleidoscope
