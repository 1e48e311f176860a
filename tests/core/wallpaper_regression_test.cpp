// Whole wallpapers as a guard against unnoticed change: the SHA-256 of the
// attribute screen after a number of cycles from a given clock. The behaviour
// behind them is tested stage by stage elsewhere; a change here means some
// pixel of some stage moved.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "driver/program.h"
#include "platform/base/failure.h"
#include "support/scripted_frontend.h"
#include "support/sha256.h"

namespace kaleidoscope {
namespace {

using testing::ScriptedFrontend;
using testing::Sha256Hex;

TEST(Sha256Test, KnownDigests) {
  const auto digest = [](const char* text) {
    return Sha256Hex({reinterpret_cast<const uint8_t*>(text), std::strlen(text)});
  };
  EXPECT_EQ(digest(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(digest("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  EXPECT_EQ(digest("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
            "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
}

TEST(WallpaperRegressionTest, AttributeScreensAfterSomeCycles) {
  struct Case {
    uint32_t start_hundredths;
    int cycles;
    const char* sha256;
  };
  const Case cases[] = {
      {4'320'000, 1, "fe00d729380c20ce971b652893d97a039c7d7201c175982de0b44c2993e1b5cf"},
      {0, 1, "c9791c1b90c9cb03a99c6ceecc25e5ab9910cd1ff693f2e4ee1f9df1a2fc1bd0"},
      {1'234'567, 3, "f11549620417a3ef0b5a58e03f8c8c5a557994ba189c2d9077762bf13a7a0eef"},
      {8'639'999, 2, "44c19a5f7741b51c56284e101f88c547bbcd639ffa0815bbbf1926f64812e142"},
  };
  for (const Case& c : cases) {
    ScriptedFrontend frontend;
    frontend.hundredths = c.start_hundredths;
    frontend.stop_after_wallpapers = c.cycles;
    const auto runtime = std::make_unique<Runtime>(frontend);
    try {
      RunWallpapers(*runtime, {.draw_time_hundredths = 0});  // the instant timing
    } catch (const ProgramExit& exit) {
      ASSERT_EQ(exit.exit_code, testing::kScriptStoppedExitCode);
    }
    EXPECT_EQ(Sha256Hex(runtime->graphics.screen().attributes()), c.sha256)
        << c.start_hundredths << " hundredths, " << c.cycles << " cycles";
  }
}

}  // namespace
}  // namespace kaleidoscope
