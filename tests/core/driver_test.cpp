#include <gtest/gtest.h>

#include <algorithm>

#include "driver/credits.h"
#include "driver/exit_with_credits.h"
#include "driver/program.h"
#include "driver/wait_between_cycles.h"
#include "driver/wallpaper_palette.h"
#include "platform/base/failure.h"
#include "platform/base/numbers.h"
#include "support/graphics_fixture.h"
#include "support/instant_drawing.h"

namespace kaleidoscope {
namespace {

using testing::GraphicsFixture;
using testing::Key;
using testing::kInstantDrawing;
using testing::ScriptedFrontend;

class WaitTest : public GraphicsFixture {
 protected:
  WaitTest() { AssignText("", KeyText); }
};

TEST_F(WaitTest, TheMarkIsTheSecondAroundEveryTwelveSecondsWithBothEndsIncluded) {
  struct Case {
    uint32_t start_hundredths;
    uint32_t waited;  // hundredths slept before the mark
  };
  const Case cases[] = {
      {1150, 0},            // 11.5 rounds to 12 (half to even)
      {1250, 0},            // 12.5 rounds to 12
      {1149, 1},            // 11.49 waits for 11.50
      {1251, 2350 - 1251},  // 12.51 waits for 23.50
      {0, 0},               // midnight
      {8'639'949, 1},       // 86399.49 waits for 86399.50, which rounds to 86400
      {100, 1150 - 100},    // the first window after 1 s
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.start_hundredths);
    frontend_.hundredths = c.start_hundredths;
    frontend_.waited_hundredths = 0;
    frontend_.polls = frontend_.awaits = 0;
    WaitBetweenCycles(runtime());
    EXPECT_EQ(frontend_.waited_hundredths, c.waited);
    // Outside the mark one pass polls and sleeps until the window opens.
    EXPECT_EQ(frontend_.polls, c.waited == 0 ? 0 : 1);
    EXPECT_EQ(frontend_.awaits, c.waited == 0 ? 0 : 1);
    EXPECT_EQ(TextLength(KeyText), 0);
  }
}

TEST_F(WaitTest, TheWindowAroundMidnightIsUnbroken) {
  for (uint32_t hundredths = 8'639'950; hundredths != 51;
       hundredths = (hundredths + 1) % 8'640'000) {
    frontend_.hundredths = hundredths;
    WaitBetweenCycles(runtime());
    ASSERT_EQ(frontend_.polls, 0) << hundredths;
  }
}

// The wait sleeps until the opening it computes and reseeds from that reading, so the
// opening must be, for every reading of the day, the very first at which the clock
// test passes: a hundredth late would give another wallpaper.
TEST(MarkWindowTest, TheNextOpeningIsTheFirstReadingThatPassesTheClockTest) {
  const auto passes = [](uint32_t hundredths) {
    const float t = static_cast<float>(static_cast<double>(hundredths) / 100.0);
    return LongRemainder(RoundToLong(t), 12) == 0;
  };
  // Walking the day backwards, the next reading that passes is known at every step.
  uint32_t next_passing = 0;  // midnight passes; the walk starts just before it
  for (uint32_t hundredths = kHundredthsPerDay; hundredths-- > 0;) {
    if (!passes(hundredths)) {
      ASSERT_EQ(NextMarkWindowOpening(hundredths), next_passing) << hundredths;
    } else {
      next_passing = hundredths;
    }
  }
}

TEST_F(WaitTest, AKeyIsNotReadWhileTheMarkHolds) {
  frontend_.hundredths = 1200;
  frontend_.keys.push_back(Key('x'));
  WaitBetweenCycles(runtime());
  EXPECT_EQ(frontend_.polls, 0);
  EXPECT_EQ(frontend_.keys.size(), 1u);
  EXPECT_EQ(TextLength(KeyText), 0);
}

TEST_F(WaitTest, AKeyOutsideTheMarkEndsTheWaitInKeyText) {
  for (const KeyBytes& key : {Key('\r'), Key('\0', '\x48'), Key('\0', '\0')}) {
    frontend_.hundredths = 100;
    frontend_.keys = {key};
    WaitBetweenCycles(runtime());
    EXPECT_EQ(KeyText, std::string_view(key.bytes, key.size));
    EXPECT_EQ(frontend_.log.back(), "Poll");
  }
}

TEST_F(GraphicsFixture, StartUpSetsTheWallpaperPaletteOverTheDefaults) {
  frontend_.stop_after_wallpapers = 1;
  try {
    RunWallpapers(runtime(), kInstantDrawing);
  } catch (const ProgramExit& exit) {
    EXPECT_EQ(exit.exit_code, testing::kScriptStoppedExitCode);
  }
  Palette expected = Palette::VgaDefault();
  expected[0] = {0, 0, 30};
  expected[7] = {0, 0, 63};
  expected[9] = {32, 32, 63};
  expected[4] = {63, 0, 0};
  expected[8] = {0, 63, 0};
  expected[10] = {32, 63, 32};
  expected[14] = {63, 63, 0};
  expected[6] = {60, 40, 20};
  EXPECT_EQ(graphics().palette(), expected);
  EXPECT_EQ(WallpaperPalette[0].attribute, 0);  // the background turns dark blue first
}

TEST_F(GraphicsFixture, ExitWithCreditsClearsGoesToTextAndPrintsTwoLines) {
  graphics().SetFirstPoint(3, 3);
  graphics().PlotPoint(5);
  try {
    ExitWithCredits(runtime());
    ADD_FAILURE() << "ExitWithCredits returned";
  } catch (const ProgramExit& exit) {
    EXPECT_EQ(exit.exit_code, 0);
  }
  EXPECT_EQ(graphics().screen().Get(3, 3), 0);
  EXPECT_EQ(graphics().mode(), ScreenMode::kText);
  const TextScreen& text = graphics().text_screen();
  EXPECT_EQ(text.Row(0), std::string(kCreditLine1) + std::string(47, ' '));
  EXPECT_EQ(text.Row(1), std::string(kCreditLine2) + std::string(47, ' '));
  EXPECT_EQ(text.cursor_row(), 2);
  EXPECT_EQ(kCreditLine1.size(), 33u);
  EXPECT_EQ(kCreditLine2.size(), 33u);
}

TEST(ProgramTest, AKeyEndsTheProgramWithTheCreditsAndExitCodeZero) {
  ScriptedFrontend frontend;
  frontend.hundredths = 100;
  frontend.keys.push_back(Key('x'));
  EXPECT_EQ(RunProgram(frontend, kInstantDrawing), 0);
  EXPECT_EQ(frontend.text_lines,
            (std::vector<std::string>{std::string(kCreditLine1), std::string(kCreditLine2)}));
  EXPECT_EQ(frontend.log.front(), "OpenGraphics");
  EXPECT_TRUE(frontend.failures.empty());
}

TEST(ProgramTest, WallpapersFollowOneAnotherAtTheMarks) {
  // Inside the window the next cycle starts at once; outside it waits for the next window.
  struct Case {
    uint32_t start_hundredths;
    uint32_t waited;
  };
  for (const Case& c : {Case{1200, 0}, Case{100, 1150 - 100}}) {
    ScriptedFrontend frontend;
    frontend.hundredths = c.start_hundredths;
    frontend.stop_after_wallpapers = 2;
    EXPECT_EQ(RunProgram(frontend, kInstantDrawing), testing::kScriptStoppedExitCode);
    EXPECT_EQ(frontend.waited_hundredths, c.waited);
  }
}

// A key that ended an earlier run is still in KeyText: the next run must not
// take it for a key of its own at its first mark.
TEST(ProgramTest, AKeyLeftFromAnEarlierRunIsForgotten) {
  AssignText("x", KeyText);
  ScriptedFrontend frontend;
  frontend.hundredths = 1200;  // on a mark: the wait reads no key
  frontend.stop_after_wallpapers = 2;
  EXPECT_EQ(RunProgram(frontend, kInstantDrawing), testing::kScriptStoppedExitCode);
  EXPECT_TRUE(frontend.text_lines.empty());
}

// Each wallpaper's reseed keeps the random source's low bits from the one before, so a
// later wallpaper is told by its reseed reading and those bits together: a run started
// from both draws it first, and one started from the reading alone draws another. The
// tiles leave specks of the screen below undrawn, so the later wallpaper shows its
// predecessors there and the fresh run its dark blue background (attribute 0).
TEST(ProgramTest, AWallpaperIsDrawnFirstByARunStartedFromItsOrigin) {
  using Attributes = std::vector<uint8_t>;
  const auto run = [](uint32_t start_hundredths, uint8_t random_bits, int wallpapers,
                      std::vector<Attributes>& screens) {
    ScriptedFrontend frontend;
    frontend.hundredths = start_hundredths;
    frontend.stop_after_wallpapers = wallpapers;
    frontend.on_wallpaper = [&] {
      const std::span<const uint8_t> shown = frontend.screen->attributes();
      screens.emplace_back(shown.begin(), shown.end());
    };
    RunProgram(frontend, {.draw_time_hundredths = 200, .start_random_bits = random_bits});
    return frontend.origins;
  };
  // Pixels the fresh run drew (not background) that differ from the earlier run's, and
  // pixels that are the same.
  const auto compare = [](const Attributes& fresh, const Attributes& earlier) {
    std::pair<int, int> differing_and_same{0, 0};
    for (std::size_t i = 0; i < fresh.size(); ++i) {
      if (fresh[i] == earlier[i]) {
        ++differing_and_same.second;
      } else if (fresh[i] != 0) {
        ++differing_and_same.first;
      }
    }
    return differing_and_same;
  };
  std::vector<Attributes> screens;
  const std::vector<WallpaperOrigin> origins = run(100, 0, 3, screens);
  ASSERT_EQ(origins.size(), 3u);
  EXPECT_EQ(origins[0].reseed_hundredths, 100u);
  EXPECT_EQ(origins[0].kept_random_bits, 0);
  EXPECT_EQ(origins[1].reseed_hundredths, 1150u);
  EXPECT_EQ(origins[2].reseed_hundredths, 2350u);
  const int pixels = kScreenWidth_px * kScreenHeight_px;
  for (std::size_t k = 1; k < origins.size(); ++k) {
    SCOPED_TRACE(k);
    ASSERT_NE(origins[k].kept_random_bits, 0);
    std::vector<Attributes> again;
    run(origins[k].reseed_hundredths, origins[k].kept_random_bits, 1, again);
    const auto [differing, same] = compare(again.at(0), screens[k]);
    EXPECT_EQ(differing, 0);
    EXPECT_GT(same, pixels * 8 / 10);
    std::vector<Attributes> from_reading_alone;
    run(origins[k].reseed_hundredths, 0, 1, from_reading_alone);
    EXPECT_GT(compare(from_reading_alone.at(0), screens[k]).first, pixels / 2);
  }
}

// The draw time counts from the reading the seed picture was reseeded from,
// not from a later one: a clock that jumps 37 hundredths right after the
// reseed's reading has the tiles due at 10, 20, ... after it pass the first
// three polls and the first wait end at the fourth's, 40 after the reseed.
TEST(ProgramTest, TheDrawTimeCountsFromTheReseedReading) {
  ScriptedFrontend frontend;
  frontend.hundredths = 4'320'000;
  frontend.stop_after_wallpapers = 1;
  frontend.on_clock_read = [&frontend] {
    if (frontend.clock_readings == 1) frontend.hundredths += 37;
  };
  EXPECT_EQ(RunProgram(frontend, {.draw_time_hundredths = 210}), testing::kScriptStoppedExitCode);
  ASSERT_EQ(frontend.origins.size(), 1u);
  EXPECT_EQ(frontend.origins[0].reseed_hundredths, 4'320'000u);
  const auto first_await =
      std::find_if(frontend.log.begin(), frontend.log.end(),
                   [](const std::string& entry) { return entry.starts_with("Await"); });
  ASSERT_NE(first_await, frontend.log.end());
  EXPECT_EQ(*first_await, "Await 4320040");
  EXPECT_EQ(std::count(frontend.log.begin(), first_await, "Poll"), 4);
}

TEST(ProgramTest, NoDisplayIsAFailureReportWithExitCode255) {
  ScriptedFrontend frontend;
  frontend.has_display = false;
  EXPECT_EQ(RunProgram(frontend, kInstantDrawing), 255);
  EXPECT_EQ(frontend.failures, std::vector<std::string>{"Illegal function call"});
  EXPECT_TRUE(frontend.text_lines.empty());
}

TEST(ProgramTest, ExhaustedRedirectedInputEndsAtOnceWithoutCredits) {
  ScriptedFrontend frontend;
  frontend.hundredths = 100;
  frontend.input_exhausted = true;
  EXPECT_EQ(RunProgram(frontend, kInstantDrawing), 0);
  EXPECT_TRUE(frontend.text_lines.empty());
}

}  // namespace
}  // namespace kaleidoscope
