// The draw time: the key poll after tile k returns no earlier than
// s + floor(k * D / 21), and what that does to the wallpapers of a run.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "driver/program.h"
#include "pattern/kaleidoscope_tiling.h"
#include "pattern/seed_picture.h"
#include "pattern/wedge_capture.h"
#include "platform/base/failure.h"
#include "support/scripted_frontend.h"

namespace kaleidoscope {
namespace {

using testing::Key;
using testing::ScriptedFrontend;

// A runtime with a seed picture drawn and captured at `start`, ready for the tiling.
class PaceTest : public ::testing::Test {
 protected:
  void Prepare(uint32_t start) {
    frontend_.hundredths = start;
    runtime_ = std::make_unique<Runtime>(frontend_);
    runtime_->graphics.SetScreenMode(12);
    DrawSeedPicture(*runtime_);
    CaptureWedge(runtime_->graphics);
    frontend_.log.clear();
    frontend_.polls = 0;
  }
  // The targets the tiling slept until, in order.
  std::vector<uint32_t> Awaited() const {
    std::vector<uint32_t> targets;
    for (const std::string& entry : frontend_.log) {
      if (entry.starts_with("Await "))
        targets.push_back(static_cast<uint32_t>(std::stoul(entry.substr(6))));
    }
    return targets;
  }

  ScriptedFrontend frontend_;
  std::unique_ptr<Runtime> runtime_;
};

TEST_F(PaceTest, EachTilesPollReturnsAtItsShareOfTheDrawTime) {
  struct Case {
    uint32_t start;
    uint32_t draw_time;
    std::vector<uint32_t> offsets;  // floor(k * D / 21) for k = 1 .. 21
  };
  const std::vector<uint32_t> two_seconds = {9,   19,  28,  38,  47,  57,  66,  76,  85,  95, 104,
                                             114, 123, 133, 142, 152, 161, 171, 180, 190, 200};
  const std::vector<uint32_t> one_and_a_half = {7,  14, 21,  28,  35,  42,  50,  57,  64,  71, 78,
                                                85, 92, 100, 107, 114, 121, 128, 135, 142, 150};
  for (const Case& c : {Case{4'320'000, 200, two_seconds}, Case{4'320'000, 150, one_and_a_half},
                        Case{8'639'900, 200, two_seconds}}) {  // the last across midnight
    SCOPED_TRACE(c.start);
    Prepare(c.start);
    EXPECT_FALSE(TileKaleidoscopes(*runtime_, {c.start, c.draw_time}));
    std::vector<uint32_t> expected;
    for (uint32_t offset : c.offsets) expected.push_back((c.start + offset) % kHundredthsPerDay);
    EXPECT_EQ(Awaited(), expected);
    EXPECT_EQ(frontend_.polls, 2 * 21);  // each tile's poll looks before and after its sleep
    EXPECT_EQ(frontend_.hundredths, (c.start + c.draw_time) % kHundredthsPerDay);
  }
}

TEST_F(PaceTest, WithoutADrawTimeEachPollLooksOnceAndNothingWaits) {
  Prepare(4'320'000);
  EXPECT_FALSE(TileKaleidoscopes(*runtime_, {4'320'000, 0}));
  EXPECT_EQ(frontend_.log, std::vector<std::string>(21, "Poll"));
  EXPECT_EQ(frontend_.hundredths, 4'320'000u);
}

TEST_F(PaceTest, ADrawSlowerThanThePaceNeverWaits) {
  Prepare(4'320'000);
  // Every tile takes half a second of the clock, more than its share of 2 s.
  frontend_.on_poll = [&] { frontend_.hundredths += 50; };
  EXPECT_FALSE(TileKaleidoscopes(*runtime_, {4'320'000, 200}));
  EXPECT_TRUE(Awaited().empty());
  EXPECT_EQ(frontend_.polls, 21);
}

TEST_F(PaceTest, AKeyDuringAPacedWaitEndsItAtOnceAfterTheTile) {
  Prepare(4'320'000);
  // Typed at s + 50, while the poll after tile 6 waits for s + 57.
  frontend_.typed_at.push_back({4'320'050, Key('k')});
  EXPECT_TRUE(TileKaleidoscopes(*runtime_, {4'320'000, 200}));
  EXPECT_EQ(Awaited(), (std::vector<uint32_t>{4'320'009, 4'320'019, 4'320'028, 4'320'038, 4'320'047,
                                              4'320'057}));
  EXPECT_EQ(frontend_.hundredths, 4'320'050u);  // woken by the key, not at the target
  EXPECT_TRUE(frontend_.keys.empty());          // the key was read by the poll
  // Six tiles were drawn: the poll after the sixth saw the key as it woke (its second
  // look), and the seventh tile never began.
  EXPECT_EQ(frontend_.polls, 2 * 6);
}

// The wallpapers of a whole run, worked out by hand: each cycle's seed picture
// is reseeded from its start s, its last poll returns at s + D, and the wait
// then goes on to the next window unless s + D is still inside one.
TEST(DrawTimeRunTest, WallpapersBeginWhereTheRuleSays) {
  struct Case {
    const char* what;
    uint32_t start;
    uint32_t draw_time;
    std::vector<uint32_t> ends;  // the clock when each wallpaper is finished
  };
  const Case cases[] = {
      // 12:00:00.00, inside a window: 12:00:02.00 is outside, so the next waits for 11.50.
      {"start inside a window", 4'320'000, 200, {4'320'200, 4'321'350}},
      // Instant drawing ends inside the window again and again at the same reading.
      {"start inside a window, D = 0", 4'320'000, 0, {4'320'000, 4'320'000}},
      // 23:59:59.00 to 00:00:01.00, past the midnight window; then 00:00:11.50.
      {"across midnight", 8'639'900, 200, {100, 1350}},
      // 23:59:59.50 + 0.5 s is 00:00:00.00, inside; + 0.5 s is 00:00:00.50, still inside.
      {"across midnight, D = 0.5 s", 8'639'950, 50, {0, 50, 100, 1200}},
      // 11:59:59.50 + 0.5 s = 12:00:00.00 inside, 12:00:00.50 inside, 12:00:01.00 not.
      {"D = 0.5 s", 4'319'950, 50, {4'320'000, 4'320'050, 4'320'100, 4'321'200}},
      // 12:00:00.51 rounds to 43201: the smallest draw time that gives one per mark.
      {"D = 1.01 s", 4'319'950, 101, {4'320'051, 4'321'251}},
      {"D = 1.5 s", 4'319'950, 150, {4'320'100, 4'321'300}},
      // 11 s from the window's opening ends at 12:00:10.50, a second before the next.
      {"D = 11 s from an opening", 4'319'950, 1100, {4'321'050, 4'322'250}},
      // From 12:00:01.00 it ends at 12:00:12.00, inside the next window: no pause at all.
      {"D = 11 s from 12:00:01", 4'320'100, 1100, {4'321'200, 4'322'300}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScriptedFrontend frontend;
    frontend.hundredths = c.start;
    frontend.stop_after_wallpapers = static_cast<int>(c.ends.size());
    std::vector<uint32_t> ends;
    frontend.on_wallpaper = [&] { ends.push_back(frontend.hundredths); };
    EXPECT_EQ(RunProgram(frontend, {.draw_time_hundredths = c.draw_time}),
              testing::kScriptStoppedExitCode);
    EXPECT_EQ(ends, c.ends);
  }
}

}  // namespace
}  // namespace kaleidoscope
