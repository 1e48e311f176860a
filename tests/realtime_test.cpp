// What the real-time front ends share: where the screen goes in a window,
// when a frame is shown again, the real clock, and UTF-8 key text.
#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

#include "platform/frontend.h"
#include "platform/keyboard/utf8_decoder.h"
#include "platform/realtime/present_pacer.h"
#include "platform/realtime/real_clock.h"
#include "platform/window/window_geometry.h"

namespace kaleidoscope {
namespace {

using namespace std::chrono_literals;

TEST(WindowGeometry, ScaleForDesktopFitsEightyPercent) {
  EXPECT_EQ(ScaleForDesktop(1920, 1080), 1);  // 1280 x 960 exceeds 864 rows
  EXPECT_EQ(ScaleForDesktop(1920, 1200), 2);  // 960 <= 960
  // 80 percent of 3840 x 2160 is 3072 x 1728: three times 640 x 480 is 1920 x 1440 and fits, four
  // times needs 1920 rows and does not.
  EXPECT_EQ(ScaleForDesktop(3840, 2160), 3);
  EXPECT_EQ(ScaleForDesktop(800, 600), 1);  // never below 1
  EXPECT_EQ(ScaleForDesktop(0, 0), 1);
}

// A window of 1600 x 1000 holds the picture twice, and the 320 columns and 40 rows left over are
// split evenly into margins of 160 and 20. One column short of 1280 drops the scale to 1, and the
// odd remainder of 639 rounds down to 319. A window without area gives an empty rectangle.
TEST(WindowGeometry, LetterboxKeepsWholePixelsWhereItCan) {
  EXPECT_EQ(LetterboxView(640, 480), (ViewRect{0, 0, 640, 480}));
  EXPECT_EQ(LetterboxView(1600, 1000), (ViewRect{160, 20, 1280, 960}));
  EXPECT_EQ(LetterboxView(1279, 2000), (ViewRect{319, 760, 640, 480}));
  EXPECT_EQ(LetterboxView(320, 480), (ViewRect{0, 120, 320, 240}));  // smaller: 4:3 fit
  EXPECT_EQ(LetterboxView(600, 300), (ViewRect{100, 0, 400, 300}));
  EXPECT_EQ(LetterboxView(0, 480), ViewRect{});
}

// Time is passed in as offsets from t0, so these tests need no sleeping and give the same result
// on a slow machine.
class Pacer : public ::testing::Test {
 protected:
  std::unique_ptr<Screen> screen = std::make_unique<Screen>();
  Palette palette = Palette::VgaDefault();
  PresentPacer pacer{16ms};
  PresentPacer::Clock::time_point t0{};
};

TEST_F(Pacer, ShowsChangesAtMostOncePerInterval) {
  EXPECT_TRUE(pacer.ShouldPresent(*screen, palette, false, t0));  // the first frame
  screen->Set(1, 1, 3);
  EXPECT_FALSE(pacer.ShouldPresent(*screen, palette, false, t0 + 10ms));
  // The change refused at 10 ms is not lost: it is shown once the full interval has passed, with
  // the boundary included.
  EXPECT_TRUE(pacer.ShouldPresent(*screen, palette, false, t0 + 16ms));
  palette[2] = Rgb18{1, 2, 3};  // a palette change recolours the frame
  EXPECT_TRUE(pacer.ShouldPresent(*screen, palette, false, t0 + 32ms));
}

TEST_F(Pacer, AnUnchangedFrameIsNotShownAndLookedAtLessOften) {
  EXPECT_TRUE(pacer.ShouldPresent(*screen, palette, false, t0));
  EXPECT_FALSE(pacer.ShouldPresent(*screen, palette, false, t0 + 20ms));  // unchanged
  screen->Set(5, 5, 9);
  // The look at 20 ms found nothing new, so the next one waits for kIdleInterval from then. The
  // check relies on that interval being longer than 40 ms.
  EXPECT_FALSE(pacer.ShouldPresent(*screen, palette, false, t0 + 60ms));  // idle: not yet looked at
  EXPECT_TRUE(
      pacer.ShouldPresent(*screen, palette, false, t0 + 20ms + PresentPacer::kIdleInterval));
}

TEST_F(Pacer, AForcedFrameWaitsOnlyForTheRateLimit) {
  EXPECT_TRUE(pacer.ShouldPresent(*screen, palette, false, t0));
  EXPECT_FALSE(pacer.ShouldPresent(*screen, palette, false, t0 + 20ms));
  // The rate limit counts from the last look at 20 ms, not from the last frame shown at t0: 30 ms
  // is too early, 36 ms is just enough. Forcing skips the idle wait and the need for a change.
  EXPECT_FALSE(pacer.ShouldPresent(*screen, palette, true, t0 + 30ms));
  EXPECT_TRUE(pacer.ShouldPresent(*screen, palette, true, t0 + 36ms));
}

TEST(RealClock, AGivenStartIsTheFirstReadingAndTheClockRunsOn) {
  RealClock clock(kHundredthsPerDay - 1);
  const uint32_t first = clock.Hundredths();
  EXPECT_EQ(first, kHundredthsPerDay - 1);
  EXPECT_LE(clock.UntilNextHundredth(), 10ms);
  EXPECT_GT(clock.UntilNextHundredth(), 0ms);
  std::this_thread::sleep_for(clock.UntilNextHundredth() + 1ms);
  const uint32_t later = clock.Hundredths();
  // The start was the last hundredth of the day, so the count restarts at 0; the bound of 100
  // allows the sleep to overrun by almost a second.
  EXPECT_LT(later, 100u);  // wrapped past midnight
}

TEST(RealClock, LocalTimeIsATimeOfDay) {
  RealClock clock(std::nullopt);
  EXPECT_LT(clock.Hundredths(), kHundredthsPerDay);
  EXPECT_LE(clock.UntilNextHundredth(), 10ms);
}

TEST(Utf8Decoder, CodePointsAndMalformedBytes) {
  const std::string_view text = "aй€😀\xff\xe2\x82";  // ends in a cut-off character
  std::size_t at = 0;
  std::vector<char32_t> read;
  while (auto c = NextCodePoint(text, at)) read.push_back(*c);
  // The lone 0xff becomes U+FFFD, while the cut-off character at the end yields nothing and ends
  // the loop.
  EXPECT_EQ(read, (std::vector<char32_t>{U'a', U'й', U'€', U'😀', 0xFFFD}));
  at = 0;
  EXPECT_EQ(NextCodePoint("\xc0\xaf", at), 0xFFFD);  // overlong '/'
  // Only the first byte of a malformed sequence is consumed, so decoding can pick up again at the
  // next one.
  EXPECT_EQ(at, 1u);
  at = 0;
  EXPECT_EQ(NextCodePoint("\xed\xa0\x80", at), 0xFFFD);  // a surrogate
}

}  // namespace
}  // namespace kaleidoscope
