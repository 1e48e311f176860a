// What the real-time front ends share: when a frame is shown again, and the real clock.
#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

#include "frontends/realtime/present_pacer.h"
#include "frontends/realtime/real_clock.h"
#include "platform/frontend/frontend.h"

namespace kaleidoscope {
namespace {

using namespace std::chrono_literals;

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
  EXPECT_TRUE(pacer.ShouldPresent(*screen, palette, false, t0 + 16ms));
  palette[2] = Rgb18{1, 2, 3};  // a palette change recolours the frame
  EXPECT_TRUE(pacer.ShouldPresent(*screen, palette, false, t0 + 32ms));
}

TEST_F(Pacer, AnUnchangedFrameIsNotShownAndLookedAtLessOften) {
  EXPECT_TRUE(pacer.ShouldPresent(*screen, palette, false, t0));
  EXPECT_FALSE(pacer.ShouldPresent(*screen, palette, false, t0 + 20ms));  // unchanged
  screen->Set(5, 5, 9);
  EXPECT_FALSE(pacer.ShouldPresent(*screen, palette, false, t0 + 60ms));  // idle: not yet looked at
  EXPECT_TRUE(
      pacer.ShouldPresent(*screen, palette, false, t0 + 20ms + PresentPacer::kIdleInterval));
}

TEST_F(Pacer, AForcedFrameWaitsOnlyForTheRateLimit) {
  EXPECT_TRUE(pacer.ShouldPresent(*screen, palette, false, t0));
  EXPECT_FALSE(pacer.ShouldPresent(*screen, palette, false, t0 + 20ms));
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
  EXPECT_LT(later, 100u);  // wrapped past midnight
}

TEST(RealClock, LocalTimeIsATimeOfDay) {
  RealClock clock(std::nullopt);
  EXPECT_LT(clock.Hundredths(), kHundredthsPerDay);
  EXPECT_LE(clock.UntilNextHundredth(), 10ms);
}

}  // namespace
}  // namespace kaleidoscope
