// What the real-time front ends share: when a frame is shown again, and the real clock.
#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

#include "frontends/realtime/present_pacer.h"
#include "frontends/realtime/real_clock.h"
#include "frontends/realtime/sleep_before.h"
#include "platform/frontend/frontend.h"

namespace kaleidoscope {
namespace {

using namespace std::chrono_literals;

// The pacer takes the time as an argument, so the tests step through it from t0 without sleeping.
class Pacer : public ::testing::Test {
 protected:
  std::unique_ptr<Screen> screen = std::make_unique<Screen>();
  Palette palette = Palette::VgaDefault();
  PresentPacer pacer{16ms};
  PresentPacer::Clock::time_point t0{};
};

// The limit is inclusive: 16 ms after the last frame is late enough. A change refused at 10 ms is
// not lost, since the comparison at 16 ms still finds it.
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
  // The interval has passed, so the frame is compared and found unchanged. That look starts the
  // longer idle wait, which counts from t0 + 20 ms and not from the last frame shown.
  EXPECT_FALSE(pacer.ShouldPresent(*screen, palette, false, t0 + 20ms));  // unchanged
  screen->Set(5, 5, 9);
  EXPECT_FALSE(pacer.ShouldPresent(*screen, palette, false, t0 + 60ms));  // idle: not yet looked at
  EXPECT_TRUE(
      pacer.ShouldPresent(*screen, palette, false, t0 + 20ms + PresentPacer::kIdleInterval));
}

// Forcing skips both the comparison and the idle wait, but not the 16 ms. Those count from the
// last look, even one that showed nothing: after the look at 20 ms, 30 ms is too soon and 36 ms is
// the first moment allowed.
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
  // One hundredth after the day's last the count starts again at 0. The bound of 100 leaves a slow
  // machine almost a second to wake up.
  EXPECT_LT(later, 100u);  // wrapped past midnight
}

// A steady clock that moves only when a test moves it.
std::chrono::steady_clock::time_point g_steady_now{};
// Handed to RealClock in place of the system's steady clock. Clocks built on it share one global
// time, and ClockAt sets that back to zero, so a test must finish with one clock before it makes
// the next.
std::chrono::steady_clock::time_point SteadyNow() { return g_steady_now; }

// A clock started at `start_hundredths` and read once, then `into` later.
RealClock ClockAt(uint32_t start_hundredths, std::chrono::nanoseconds into) {
  g_steady_now = {};
  RealClock clock(start_hundredths, SteadyNow);
  // Read while the steady time is still zero, so the start value belongs to that instant and
  // `into` is the time since then.
  clock.Hundredths();
  g_steady_now += into;
  return clock;
}

// Noon, 12:00:00.00, and a target the sleeper may be given around it.
constexpr uint32_t kNoon = 4'320'000;

// The wait runs to the start of the target hundredth, less what has passed of the current one, and
// lies between zero and the limit.
TEST(RealClock, UntilReadingCountsFromTheInstantAndStopsAtTheLimit) {
  struct Case {
    const char* name;
    uint32_t start;
    std::chrono::nanoseconds into;  // how long after the start the clock is read
    uint32_t target;
    std::chrono::nanoseconds limit;
    std::chrono::nanoseconds wait;
  };
  // With 3 ms gone, a target 20 hundredths ahead is 200 - 3 = 197 ms away. From the day's last
  // hundredth, target 2 is three hundredths on, so 30 - 4 = 26 ms. A target just behind counts as
  // passed, not as almost a day ahead, also when midnight lies between: 24 ms after the last
  // hundredth the reading is 1.
  const Case cases[] = {
      {"exactly now", kNoon, 0ms, kNoon, 1s, 0ms},
      {"now, within the hundredth", kNoon, 7ms, kNoon, 1s, 0ms},
      {"just passed", kNoon, 13ms, kNoon, 1s, 0ms},
      {"passed by seconds", kNoon, 4s, kNoon + 100, 1s, 0ms},
      {"the next hundredth, 3 ms into this one", kNoon, 3ms, kNoon + 1, 1s, 7ms},
      {"ahead", kNoon, 3ms, kNoon + 20, 1s, 197ms},
      {"beyond the limit", kNoon, 3ms, kNoon + 450, 1s, 1s},
      {"within a short limit", kNoon, 3ms, kNoon + 5, 100ms, 47ms},
      {"beyond a short limit", kNoon, 3ms, kNoon + 50, 100ms, 100ms},
      {"ahead across midnight", kHundredthsPerDay - 1, 4ms, 2, 1s, 26ms},
      {"passed across midnight", kHundredthsPerDay - 1, 24ms, kHundredthsPerDay - 1, 1s, 0ms},
      {"passed, read after midnight", kHundredthsPerDay - 1, 30ms, kHundredthsPerDay - 2, 1s, 0ms},
  };
  for (const Case& c : cases) {
    RealClock clock = ClockAt(c.start, c.into);
    EXPECT_EQ(clock.UntilReading(c.target, c.limit), c.wait) << c.name;
  }
}

TEST(SleepBefore, TheTargetOrAFrameDeclinedAndNeverMoreThanTheCap) {
  auto screen = std::make_unique<Screen>();
  const Palette palette = Palette::VgaDefault();
  const PresentPacer::Clock::time_point t0{};
  PresentPacer declined(16ms);  // asked again too soon: it looks at the frame from t0 + 16 ms
  // The first call shows a frame at t0. The forced one 10 ms later is refused for the rate limit,
  // which leaves a retry due at t0 + 16 ms.
  declined.ShouldPresent(*screen, palette, false, t0);
  declined.ShouldPresent(*screen, palette, true, t0 + 10ms);
  ASSERT_EQ(declined.RetryAt(), t0 + 16ms);
  const PresentPacer looked(16ms);  // nothing declined
  struct Case {
    const char* name;
    const PresentPacer& pacer;
    uint32_t start;
    std::chrono::nanoseconds into;
    uint32_t target;
    PresentPacer::Clock::time_point now;
    std::chrono::nanoseconds wait;
  };
  // The shortest of three waits wins: to the target, to the declined frame, and the cap. At t0 +
  // 10 ms the frame is 6 ms off and beats a target 197 ms away; at t0 + 8 ms it is 8 ms off and
  // loses to a target in 7 ms. An overdue frame gives zero, not a negative wait.
  const Case cases[] = {
      {"just passed", looked, kNoon, 13ms, kNoon, t0, 0ms},
      {"exactly now", looked, kNoon, 0ms, kNoon, t0, 0ms},
      {"ahead", looked, kNoon, 3ms, kNoon + 2, t0, 17ms},
      {"beyond the cap", looked, kNoon, 3ms, kNoon + 1000, t0, kLongestSleep},
      {"across midnight", looked, kHundredthsPerDay - 1, 4ms, 2, t0, 26ms},
      {"passed across midnight", looked, kHundredthsPerDay - 1, 12ms, kHundredthsPerDay - 1, t0,
       0ms},
      {"the frame before the target", declined, kNoon, 3ms, kNoon + 20, t0 + 10ms, 6ms},
      {"the target before the frame", declined, kNoon, 3ms, kNoon + 1, t0 + 8ms, 7ms},
      {"the frame overdue", declined, kNoon, 3ms, kNoon + 20, t0 + 30ms, 0ms},
      {"just passed, a frame to come", declined, kNoon, 13ms, kNoon, t0 + 10ms, 0ms},
  };
  for (const Case& c : cases) {
    // Two separate times are in play: `into` moves the clock's reading, `now` is the pacer's time.
    RealClock clock = ClockAt(c.start, c.into);
    EXPECT_EQ(SleepBefore(clock, c.target, c.pacer, c.now), c.wait) << c.name;
  }
}

// Without a start the reading depends on when the test runs, so just its range can be checked.
TEST(RealClock, LocalTimeIsATimeOfDay) {
  RealClock clock(std::nullopt);
  EXPECT_LT(clock.Hundredths(), kHundredthsPerDay);
  EXPECT_LE(clock.UntilNextHundredth(), 10ms);
}

}  // namespace
}  // namespace kaleidoscope
