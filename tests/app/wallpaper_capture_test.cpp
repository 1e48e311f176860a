// The icons' wallpaper is the one the program writes headless from the same start.
#include "app/icon_maker/wallpaper_capture.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "driver/program.h"
#include "frontends/headless/headless_frontend.h"
#include "support/png_reader.h"

namespace kaleidoscope {
namespace {

TEST(WallpaperCaptureTest, IsTheHeadlessWallpaperOfTheSameStart) {
  constexpr uint32_t kStart_hundredths = 1'080'100;  // 03:00:01, the icons' wallpaper
  const std::string path = (std::filesystem::temp_directory_path() /
                            ("kaleidoscope-capture-" + std::to_string(getpid()) + ".png"))
                               .string();
  // One cycle makes the run end by itself after a single wallpaper, with exit code 0.
  HeadlessFrontend headless(
      {.start_hundredths = kStart_hundredths, .cycles = 1, .png = OutputTarget{path, path}});
  ASSERT_EQ(RunProgram(headless, ProgramSettings{}), 0);
  const auto written = testing::ReadIndexedPng(path);
  // Removed before the result is checked, so the file is gone even when it could not be read.
  std::filesystem::remove(path);
  ASSERT_TRUE(written);

  const auto captured = CaptureWallpaper(kStart_hundredths);
  ASSERT_TRUE(captured);
  const auto attributes = captured->screen.attributes();
  // The form with both ends also fails when the lengths differ, so a picture of another size
  // cannot pass on a matching start.
  EXPECT_TRUE(std::equal(attributes.begin(), attributes.end(), written->pixels.begin(),
                         written->pixels.end()));
  // The file holds eight-bit samples, three to an entry, so the captured colours are converted
  // first; entry 5, for example, is compared with bytes 15 to 17.
  for (int i = 0; i < kAttributeCount; ++i) {
    const std::size_t at = static_cast<std::size_t>(i) * 3;
    EXPECT_EQ(ToEightBit(captured->palette[i].red), written->palette_rgb[at]);
    EXPECT_EQ(ToEightBit(captured->palette[i].green), written->palette_rgb[at + 1]);
    EXPECT_EQ(ToEightBit(captured->palette[i].blue), written->palette_rgb[at + 2]);
  }
  // A different start is a different wallpaper.
  const auto later = CaptureWallpaper(kStart_hundredths + 1200);
  ASSERT_TRUE(later);
  EXPECT_FALSE(
      std::equal(attributes.begin(), attributes.end(), later->screen.attributes().begin()));
}

}  // namespace
}  // namespace kaleidoscope
