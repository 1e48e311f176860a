/*
 * Checks the random source, the numeric conversions and the text helpers by direct calls, and then
 * the clock, keyboard, printing and program end through a graphics fixture. The direct tests
 * compare results with fixed values, and failures with the cause text carried by RuntimeFailure.
 * The fixture tests feed input through frontend_, call services(), and read the outcome from the
 * return value, the text screen or the exception thrown. State carries over between steps within a
 * test, so the order of calls there matters.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <string>

#include "platform/base/failure.h"
#include "platform/base/numbers.h"
#include "platform/base/round_half_even.h"
#include "platform/services/random_source.h"
#include "platform/services/text.h"
#include "support/graphics_fixture.h"

namespace kaleidoscope {
namespace {

// A draw steps the state first and then returns the new state as a fraction, so the initial 327680
// itself is never the first result.
TEST(RandomSourceTest, KnownRunFromTheInitialState) {
  RandomSource random;
  EXPECT_EQ(random.state(), 327'680u);
  // Each fraction is the state over 2^24, exactly: 24 bits fit a float.
  struct Draw {
    uint32_t state;
    float fraction;
  };
  for (const Draw& draw :
       {Draw{11'837'123, 0.705547511577606201171875f}, Draw{8'949'370, 0.53342401981353759765625f},
        Draw{9'722'709, 0.579518616199493408203125f}, Draw{4'858'052, 0.2895624637603759765625f}}) {
    EXPECT_EQ(random.RandomFraction(), draw.fraction);
    EXPECT_EQ(random.state(), draw.state);
  }
}

TEST(RandomSourceTest, ReseedXorsTheTopTwoWordsIntoBits8To23AndKeepsTheLowByte) {
  RandomSource random;
  random.set_state(0xABCDEF);
  random.Reseed(43200.0);  // bit pattern 0x40E51800'00000000
  EXPECT_EQ(random.state(), (0x40E5u ^ 0x1800u) << 8 | 0xEF);
  random.Reseed(0.0);
  EXPECT_EQ(random.state(), 0xEFu);
}

TEST(RandomSourceTest, ZeroComesOnceInThePeriodAndFractionsStayBelowOne) {
  RandomSource random;
  random.set_state(0xFFFFFF);
  int zeros = 0;
  float largest = 0.0f;
  for (int i = 0; i < (1 << 24); ++i) {
    const float u = random.RandomFraction();
    zeros += u == 0.0f;
    largest = std::max(largest, u);
  }
  EXPECT_EQ(zeros, 1);
  EXPECT_LT(largest, 1.0f);
  // Returning to the start after 2^24 draws would also fit a shorter cycle that divides 2^24; the
  // single zero counted above rules that out.
  EXPECT_EQ(random.state(), 0xFFFFFFu);  // the full period
}

TEST(NumbersTest, ConversionsRoundHalfToEven) {
  struct Case {
    double value;
    int expected;
  };
  for (const Case& c : {Case{2.5, 2}, Case{3.5, 4}, Case{-34.5, -34}, Case{4.5, 4}, Case{11.5, 12},
                        Case{-0.5, 0}, Case{0.49999, 0}}) {
    EXPECT_EQ(ToInteger(c.value), c.expected) << c.value;
    EXPECT_EQ(RoundToLong(c.value), c.expected) << c.value;
  }
  EXPECT_EQ(RoundToLong(86399.995), 86400);
  // Rounds towards minus infinity, not towards zero, which would give 0 here.
  EXPECT_EQ(RoundDown(-0.5), -1.0);
  EXPECT_EQ(RoundDown(45.999), 45.0);
}

// The drawing's quick rounding agrees with the conversions, halves and
// negatives included, up to the ends of its ranges.
TEST(NumbersTest, RoundingByTheShiftRoundsHalfToEven) {
  struct Case {
    double value;
    double expected;
  };
  // The last two cases are ties at the ends of the 32-bit range: 2147483646.5 goes down to the
  // even 2147483646, and -2147483647.5 goes to the even -2147483648, the smallest value that fits.
  for (const Case& c : {Case{2.5, 2}, Case{3.5, 4}, Case{-2.5, -2}, Case{-3.5, -4},
                        Case{0.49999, 0}, Case{-0.75, -1}, Case{65535.5, 65536},
                        Case{2147483646.5, 2147483646}, Case{-2147483647.5, -2147483648.0}}) {
    EXPECT_EQ(RoundHalfEvenToInt32(c.value), c.expected) << c.value;
    EXPECT_EQ(RoundedHalfEven(c.value), c.expected) << c.value;
  }
  EXPECT_EQ(RoundedHalfEven(1125899906842623.5), 1125899906842624.0);  // 2^50 - 0.5
}

TEST(NumbersTest, RemainderTakesTheSignOfTheDividend) {
  EXPECT_EQ(LongRemainder(25, 12), 1);
  EXPECT_EQ(LongRemainder(-13, 12), -1);
  EXPECT_EQ(LongRemainder(13, -12), 1);
  // The built-in % is undefined for this pair, since the quotient 2^31 does not fit in 32 bits.
  EXPECT_EQ(LongRemainder(INT32_MIN, -1), 0);
}

TEST(NumbersTest, FailuresNameTheirCause) {
  // Runs the operation and returns the failure's text, or "no failure" when nothing is thrown, so
  // a missing failure shows up as a plain mismatch.
  const auto message = [](auto operation) -> std::string {
    try {
      operation();
    } catch (const RuntimeFailure& failure) {
      return failure.what();
    }
    return "no failure";
  };
  EXPECT_EQ(message([] { ToInteger(32767.5); }), kOverflow);  // rounds to 32768
  EXPECT_EQ(message([] { ToInteger(-32768.6); }), kOverflow);
  EXPECT_EQ(message([] { ToInteger(std::nan("")); }), kOverflow);
  EXPECT_EQ(message([] { RoundToLong(3e9); }), kOverflow);
  // Far beyond the quick rounding's range, and infinite.
  for (const double far : {4503599627370497.0, -1e16, 1e300, -HUGE_VAL, HUGE_VAL}) {
    EXPECT_EQ(message([far] { ToInteger(far); }), kOverflow) << far;
    EXPECT_EQ(message([far] { RoundToLong(far); }), kOverflow) << far;
  }
  EXPECT_EQ(message([] { LongRemainder(5, 0); }), kDivisionByZero);
  // The range applies to the rounded value: -32768.4 rounds to -32768 and passes, while -32768.6
  // above rounds to -32769 and fails.
  EXPECT_EQ(ToInteger(-32768.4), -32768);
}

TEST(TextTest, NumberTextHasABlankOrAMinusSign) {
  struct Case {
    int16_t n;
    std::string_view text;
  };
  for (const Case& c : {Case{0, " 0"}, Case{7, " 7"}, Case{360, " 360"}, Case{-5, "-5"},
                        Case{-60, "-60"}, Case{32767, " 32767"}, Case{-32768, "-32768"}}) {
    EXPECT_EQ(NumberToText(c.n).view(), c.text);
  }
  EXPECT_EQ(TrimLeft(NumberToText(91).view()), "91");
  EXPECT_EQ(TrimLeft(NumberToText(-60).view()), "-60");
  EXPECT_EQ(TrimLeft("   "), "");
  EXPECT_EQ(TrimLeft(" \tx"), "\tx");  // only blanks go
}

TEST(TextTest, JoinAssignAndLength) {
  // The blank in "TA 90" is the sign place of the number's text; joining adds no separator.
  Text text = JoinText("TA", NumberToText(90).view());
  EXPECT_EQ(text, "TA 90");
  EXPECT_EQ(TextLength(text), 5);
  EXPECT_EQ(TextLength(Text{}), 0);
  AppendText(text, " f");
  EXPECT_EQ(text, "TA 90 f");
  AssignText("", text);
  EXPECT_TRUE(text.empty());
}

TEST(TextTest, LongerThan32767BytesIsOutOfStringSpace) {
  const std::string longest(kMaxTextLength, 'x');
  // One character short of the limit plus "y" lands exactly on it, so the next append is the first
  // that must fail.
  Text text = JoinText(longest.substr(1), "y");
  EXPECT_EQ(TextLength(text), 32'767);
  try {
    AppendText(text, "z");
    ADD_FAILURE() << "no failure";
  } catch (const RuntimeFailure& failure) {
    EXPECT_EQ(failure.what(), kOutOfStringSpace);
  }
  EXPECT_EQ(TextLength(text), 32'767);  // the text is left as it was
  EXPECT_THROW(JoinText(longest, "a"), RuntimeFailure);
}

class ServicesTest : public testing::GraphicsFixture {};

TEST_F(ServicesTest, ClockSecondsIsTheHundredthsInSinglePrecision) {
  // The division is done in double and rounded once to float. Near the end of the day floats lie
  // 1/128 apart, so 8639999 hundredths give 86399.9921875, not 86399.99.
  for (uint32_t hundredths : {0u, 1150u, 1251u, 4'320'050u, 8'639'999u}) {
    frontend_.hundredths = hundredths;
    EXPECT_EQ(services().ClockSeconds(), static_cast<float>(hundredths / 100.0));
  }
}

TEST_F(ServicesTest, PollKeyTakesOneKeystrokeAtATime) {
  frontend_.keys = {testing::Key('a'), testing::Key('\0', '\x3b')};
  EXPECT_EQ(services().PollKey(), "a");
  // The length is given because the text starts with a zero character, which would otherwise end
  // the literal at once.
  EXPECT_EQ(services().PollKey(), std::string_view("\0\x3b", 2));
  EXPECT_EQ(services().PollKey(), "");
}

TEST_F(ServicesTest, PrintLineWritesAtTheCursorThenBreaksTheLine) {
  graphics().SetScreenMode(0);
  services().PrintLine("first");
  services().PrintLine(std::string(85, 'x'));  // wraps at column 80
  const TextScreen& text = graphics().text_screen();
  EXPECT_EQ(text.Row(0), "first" + std::string(75, ' '));
  EXPECT_EQ(text.Row(1), std::string(80, 'x'));
  EXPECT_EQ(text.Row(2), "xxxxx" + std::string(75, ' '));
  EXPECT_EQ(text.cursor_row(), 3);
  EXPECT_EQ(text.cursor_column(), 0);
  EXPECT_EQ(frontend_.text_lines.front(), "first");
}

TEST_F(ServicesTest, TheTextScreenScrollsAtTheBottom) {
  graphics().SetScreenMode(0);
  for (int i = 0; i < 26; ++i) services().PrintLine(std::to_string(i));
  EXPECT_EQ(graphics().text_screen().Row(0).substr(0, 2), "2 ");
  EXPECT_EQ(graphics().text_screen().Row(23).substr(0, 2), "25");
  EXPECT_EQ(graphics().text_screen().cursor_row(), 24);
}

TEST_F(ServicesTest, EndProgramEndsWithExitCodeZero) {
  try {
    services().EndProgram();
  } catch (const ProgramExit& exit) {
    EXPECT_EQ(exit.exit_code, 0);
    // Leaving from the handler is the only way to pass; a normal return from EndProgram reaches
    // the failure below.
    return;
  }
  ADD_FAILURE() << "the program went on";
}

}  // namespace
}  // namespace kaleidoscope
