// Text as the front ends meet it: UTF-8 key text and code page 866.
#include <gtest/gtest.h>

#include <string_view>
#include <vector>

#include "driver/credits.h"
#include "frontends/console/cp866.h"
#include "frontends/keyboard/utf8_decoder.h"

namespace kaleidoscope {
namespace {

// Checks with fixed samples that both conversions handle Russian text and that bytes or characters
// without a counterpart give a defined result.
TEST(Utf8Decoder, CodePointsAndMalformedBytes) {
  const std::string_view text = "aй€😀\xff\xe2\x82";  // ends in a cut-off character
  std::size_t at = 0;
  std::vector<char32_t> read;
  while (auto c = NextCodePoint(text, at)) read.push_back(*c);
  // The one 0xFFFD stands for \xff. The cut-off \xe2\x82 yields nothing and ends the loop.
  EXPECT_EQ(read, (std::vector<char32_t>{U'a', U'й', U'€', U'😀', 0xFFFD}));
  at = 0;
  EXPECT_EQ(NextCodePoint("\xc0\xaf", at), 0xFFFD);  // overlong '/'
  // Only the bad first byte is consumed, so decoding goes on at \xaf.
  EXPECT_EQ(at, 1u);
  at = 0;
  EXPECT_EQ(NextCodePoint("\xed\xa0\x80", at), 0xFFFD);  // a surrogate
}

TEST(Cp866Test, CyrillicAndAsciiBecomeUtf8AndBack) {
  EXPECT_EQ(Cp866ToUtf8("VGA."), "VGA.");
  EXPECT_EQ(Cp866ToUtf8("\x8f\xe0\xa8\xa2\xa5\xe2"), "Привет");
  EXPECT_EQ(Cp866ToUtf8("\xf0\xf1\xb0\xff"), "Ёё░\u00a0");
  EXPECT_EQ(UnicodeToCp866(U'Ж'), 0x86);
  EXPECT_EQ(UnicodeToCp866(U'a'), 'a');
  // The euro sign is not in code page 866; -1 cannot be mistaken for a byte.
  EXPECT_EQ(UnicodeToCp866(U'€'), -1);
}

TEST(Cp866Test, TheCreditLinesReadAsRussian) {
  EXPECT_EQ(Cp866ToUtf8(kCreditLine1), "Шестигранный калейдоскоп для VGA.");
  EXPECT_EQ(Cp866ToUtf8(kCreditLine2), "Спасибо, что смотрели! Удачи вам.");
}

}  // namespace
}  // namespace kaleidoscope
