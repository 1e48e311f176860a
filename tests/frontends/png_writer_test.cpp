#include "frontends/headless/png_writer.h"

#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "driver/program.h"
#include "frontends/headless/headless_frontend.h"
#include "support/png_reader.h"

namespace kaleidoscope {
namespace {

namespace fs = std::filesystem;

class PngWriterTest : public ::testing::Test {
 protected:
  PngWriterTest() {
    folder_ = fs::temp_directory_path() / ("kaleidoscope-png-" + std::to_string(getpid()));
    fs::create_directories(folder_);
  }
  ~PngWriterTest() override { fs::remove_all(folder_); }

  fs::path folder_;
};

TEST_F(PngWriterTest, PixelsAreAttributesAndTheSixteenEntriesTheirColours) {
  Screen screen;
  screen.Set(0, 0, 15);
  screen.Set(639, 479, 6);
  Palette palette = Palette::VgaDefault();
  palette[1] = Rgb18{63, 32, 1};
  const std::string path = (folder_ / "screen.png").string();
  ExportPicture picture(LayoutForExport(640, 480));
  picture.Update(screen, palette);
  OutputFile file;
  ASSERT_TRUE(file.Open(path, path));
  ASSERT_TRUE(WritePng(file, picture, palette));
  ASSERT_TRUE(file.Commit()) << file.error();
  const auto image = testing::ReadIndexedPng(path);
  ASSERT_TRUE(image);
  EXPECT_EQ(image->width, 640);
  EXPECT_EQ(image->height, 480);
  EXPECT_EQ(image->bit_depth, 4);
  EXPECT_EQ(image->colour_type, PNG_COLOR_TYPE_PALETTE);
  EXPECT_EQ(image->pixels[0], 15);
  EXPECT_EQ(image->pixels[640 * 480 - 1], 6);
  EXPECT_EQ(image->pixels[1], 0);
  ASSERT_EQ(image->palette_rgb.size(), 48u);
  EXPECT_EQ(image->palette_rgb[3], 255);  // (63 * 255 + 31) / 63
  EXPECT_EQ(image->palette_rgb[4], 130);  // (32 * 255 + 31) / 63
  EXPECT_EQ(image->palette_rgb[5], 4);    // (1 * 255 + 31) / 63
  EXPECT_EQ(image->palette_rgb[6 * 3 + 1], 85);
}

TEST_F(PngWriterTest, HeadlessRunWritesTheWallpaperPalette) {
  const std::string path = (folder_ / "wallpaper.png").string();
  HeadlessFrontend frontend(
      {.start_hundredths = 4'320'000, .cycles = 1, .png = OutputTarget{path, path}});
  ASSERT_EQ(RunProgram(frontend, {}), 0);
  const auto image = testing::ReadIndexedPng(path);
  ASSERT_TRUE(image);
  const auto colour = [&](int attribute) {
    return std::vector<uint8_t>(image->palette_rgb.begin() + attribute * 3,
                                image->palette_rgb.begin() + attribute * 3 + 3);
  };
  EXPECT_EQ(colour(0), (std::vector<uint8_t>{0, 0, 121}));
  EXPECT_EQ(colour(7), (std::vector<uint8_t>{0, 0, 255}));
  EXPECT_EQ(colour(9), (std::vector<uint8_t>{130, 130, 255}));
  EXPECT_EQ(colour(4), (std::vector<uint8_t>{255, 0, 0}));
  EXPECT_EQ(colour(8), (std::vector<uint8_t>{0, 255, 0}));
  EXPECT_EQ(colour(10), (std::vector<uint8_t>{130, 255, 130}));
  EXPECT_EQ(colour(14), (std::vector<uint8_t>{255, 255, 0}));
  EXPECT_EQ(colour(6), (std::vector<uint8_t>{243, 162, 81}));
  EXPECT_EQ(colour(1), (std::vector<uint8_t>{0, 0, 170}));  // VGA default
  EXPECT_EQ(colour(15), (std::vector<uint8_t>{255, 255, 255}));
  EXPECT_EQ(colour(12), (std::vector<uint8_t>{255, 85, 85}));
}

}  // namespace
}  // namespace kaleidoscope
