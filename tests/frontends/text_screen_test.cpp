// The text screen as a picture: console fonts read from tiny PSF files of both
// versions, the rows as the text screen keeps them, and glyphs painted cell by
// cell.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "frontends/text_screen/psf_font.h"
#include "frontends/text_screen/text_screen_picture.h"
#include "platform/frontend/screen.h"

namespace kaleidoscope {
namespace {

constexpr uint8_t kPsf1Magic[] = {0x36, 0x04};

// A version 1 font of 256 8 x 16 glyphs, glyph g's rows all g, and a table that
// gives glyph 1 'A' and U+0428 (Ш), glyph 2 a sequence only, the rest nothing.
std::vector<uint8_t> Psf1Font() {
  std::vector<uint8_t> bytes(kPsf1Magic, kPsf1Magic + 2);
  bytes.push_back(0x02);  // a table, 256 glyphs
  bytes.push_back(16);
  for (int glyph = 0; glyph < 256; ++glyph)
    bytes.insert(bytes.end(), 16, static_cast<uint8_t>(glyph));
  const auto add16 = [&](uint16_t value) {
    bytes.push_back(static_cast<uint8_t>(value & 0xFF));
    bytes.push_back(static_cast<uint8_t>(value >> 8));
  };
  add16(0xFFFF);  // glyph 0
  add16('A');
  add16(0x0428);
  add16(0xFFFF);
  add16(0xFFFE);  // glyph 2: a sequence, "e" and a combining acute
  add16('e');
  add16(0x0301);
  add16(0xFFFF);
  for (int glyph = 3; glyph < 256; ++glyph) add16(0xFFFF);
  return bytes;
}

// A version 2 font of two 10 x 3 glyphs (two bytes a row) with a UTF-8 table:
// glyph 0 '?', glyph 1 U+2500 and U+0444 (ф).
std::vector<uint8_t> Psf2Font() {
  const auto little32 = [](std::vector<uint8_t>& out, uint32_t value) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
  };
  std::vector<uint8_t> bytes = {0x72, 0xb5, 0x4a, 0x86};
  little32(bytes, 0);   // version
  little32(bytes, 32);  // header size
  little32(bytes, 1);   // a table
  little32(bytes, 2);   // glyphs
  little32(bytes, 6);   // bytes a glyph
  little32(bytes, 3);   // height
  little32(bytes, 10);  // width
  bytes.insert(bytes.end(), {0x80, 0x00, 0x00, 0x40, 0xFF, 0xC0});
  bytes.insert(bytes.end(), {0x01, 0x02, 0x03, 0x04, 0x05, 0x06});
  bytes.insert(bytes.end(), {'?', 0xFF, 0xE2, 0x94, 0x80, 0xD1, 0x84, 0xFF});
  return bytes;
}

TEST(PsfFontTest, ReadsBothVersionsAndTheirTables) {
  const auto one = PsfFont::Parse(Psf1Font());
  ASSERT_TRUE(one);
  EXPECT_EQ(one->width_px(), 8);
  EXPECT_EQ(one->height_px(), 16);
  ASSERT_NE(one->Glyph(U'Ш'), nullptr);
  EXPECT_EQ(one->Glyph(U'Ш')[15], 1);
  EXPECT_EQ(one->Glyph(U'A'), one->Glyph(U'Ш'));
  EXPECT_FALSE(one->Covers(U'e'));  // only in a sequence
  EXPECT_FALSE(one->Covers(U'B'));

  const auto two = PsfFont::Parse(Psf2Font());
  ASSERT_TRUE(two);
  EXPECT_EQ(two->width_px(), 10);
  EXPECT_EQ(two->height_px(), 3);
  EXPECT_EQ(two->row_bytes(), 2);
  ASSERT_NE(two->Glyph(U'ф'), nullptr);
  EXPECT_EQ(two->Glyph(U'ф')[0], 0x01);
  EXPECT_EQ(two->Glyph(U'─'), two->Glyph(U'ф'));
  EXPECT_EQ(two->Glyph(U'?')[5], 0xC0);
}

TEST(PsfFontTest, RefusesWhatIsNoWholeFont) {
  std::vector<uint8_t> cut = Psf1Font();
  cut.resize(4 + 255 * 16);
  std::vector<uint8_t> empty_rows = Psf1Font();
  empty_rows[3] = 0;
  std::vector<uint8_t> wrong_size = Psf2Font();
  wrong_size[20] = 5;  // bytes a glyph that do not make 3 rows of 2
  std::vector<uint8_t> short_header = Psf2Font();
  short_header.resize(20);
  for (const auto& bytes : {cut, empty_rows, wrong_size, short_header, std::vector<uint8_t>{},
                            std::vector<uint8_t>{'P', 'K', 3, 4}}) {
    EXPECT_FALSE(PsfFont::Parse(bytes));
  }
  // Without a table, the glyphs stand for ASCII alone.
  std::vector<uint8_t> plain = Psf1Font();
  plain[2] = 0;
  const auto font = PsfFont::Parse(plain);
  ASSERT_TRUE(font);
  EXPECT_EQ(font->Glyph(U'A')[0], 'A');
  EXPECT_FALSE(font->Covers(0x80));
}

TEST(TextScreenPictureTest, TheCharactersOnTheScreenEachOnceBlanksLeftOut) {
  TextScreen text;
  EXPECT_EQ(CharactersOn(text), U"");
  text.WriteLine("\x98\xa5 A");
  text.WriteLine("A");
  EXPECT_EQ(CharactersOn(text), U"ШеA");
}

TEST(TextScreenPictureTest, GlyphsGoInTheirCellsLightGreyOnBlack) {
  const auto font = PsfFont::Parse(Psf1Font());
  ASSERT_TRUE(font);
  std::vector<uint32_t> argb(kScreenWidth_px * kScreenHeight_px, 0x12345678);
  // Row 1, column 2: 'A' (glyph 1: bit 0x01, the cell's rightmost pixel, on every row);
  // code page 866's byte 0x98 is Ш, the same glyph; 'B' has none and stays blank.
  TextScreen text;
  text.WriteLine("");
  text.WriteLine("B A\x98");
  PaintTextScreen(text, *font, argb);
  const auto at = [&](int x, int y) {
    return argb[static_cast<std::size_t>(y * kScreenWidth_px + x)];
  };
  const int top = 40 + 16;  // 400 rows of text centred in 480, then row 1
  for (int y = 0; y < 16; ++y) {
    EXPECT_EQ(at(2 * 8 + 7, top + y), 0xFFAAAAAAu) << y;
    EXPECT_EQ(at(3 * 8 + 7, top + y), 0xFFAAAAAAu) << y;
    EXPECT_EQ(at(2 * 8 + 6, top + y), 0xFF000000u) << y;
    EXPECT_EQ(at(0 * 8 + 7, top + y), 0xFF000000u) << y;
  }
  EXPECT_EQ(at(2 * 8 + 7, top - 1), 0xFF000000u);
  EXPECT_EQ(at(0, 0), 0xFF000000u);
  EXPECT_EQ(at(639, 479), 0xFF000000u);
}

}  // namespace
}  // namespace kaleidoscope
