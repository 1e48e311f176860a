/*
 * Writes pictures of the screen to PNG files and reads them back to check format, pixels and
 * palette. A Screen and a Palette go into an ExportPicture by Update, WritePng puts the result
 * into an opened OutputFile, and Commit must succeed before the path is read. Pictures whose
 * pixels are all among the sixteen colours are expected as 4-bit indices, blended ones as 8-bit
 * RGB. The last test takes the whole way through a headless run instead.
 */
#include "frontends/headless/png_writer.h"

#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "driver/program.h"
#include "frontends/headless/headless_frontend.h"
#include "frontends/picture/xrgb.h"
#include "support/png_reader.h"

namespace kaleidoscope {
namespace {

namespace fs = std::filesystem;

// The folder carries the process id, so test processes running side by side do not write over or
// delete each other's files. It is removed with its contents after each test.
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
  ExportPicture picture(640, 480, FitMode::kWhole);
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
  // The last pixel of the last row, (639, 479): the pixels are row by row without padding.
  EXPECT_EQ(image->pixels[640 * 480 - 1], 6);
  EXPECT_EQ(image->pixels[1], 0);
  // Sixteen entries of three bytes, although the picture uses just attributes 0, 6 and 15.
  ASSERT_EQ(image->palette_rgb.size(), 48u);
  EXPECT_EQ(image->palette_rgb[3], 255);  // (63 * 255 + 31) / 63
  EXPECT_EQ(image->palette_rgb[4], 130);  // (32 * 255 + 31) / 63
  EXPECT_EQ(image->palette_rgb[5], 4);    // (1 * 255 + 31) / 63
  // Green of entry 6, VGA's brown, whose 6-bit level is 21: (21 * 255 + 31) / 63 = 85.
  EXPECT_EQ(image->palette_rgb[6 * 3 + 1], 85);
}

TEST_F(PngWriterTest, BlendedPicturesAreRgbUnlessEveryPixelIsOneOfTheSixteenColours) {
  Screen screen;
  for (int x = 0; x < 640; x += 2) screen.Set(x, 100, 14);  // blends at any factor not whole
  Palette palette = Palette::VgaDefault();
  const std::string path = (folder_ / "fitted.png").string();
  // Both pictures go to the same path, so the second commit has to replace the first file. The
  // palette is captured by reference, which lets a change made between the calls reach the second
  // one.
  const auto write = [&](ExportPicture& picture) {
    picture.Update(screen, palette);
    OutputFile file;
    EXPECT_TRUE(file.Open(path, path));
    EXPECT_TRUE(WritePng(file, picture, palette));
    EXPECT_TRUE(file.Commit()) << file.error();
    return testing::ReadIndexedPng(path);
  };
  // Contained in 1366 x 768 the factor is 768 / 480 = 1.6, not whole, so the striped row blends
  // into colours outside the palette.
  ExportPicture blended(1366, 768, FitMode::kContain);
  const auto rgb = write(blended);
  ASSERT_TRUE(rgb);
  EXPECT_EQ(rgb->colour_type, PNG_COLOR_TYPE_RGB);
  EXPECT_EQ(rgb->bit_depth, 8);
  ASSERT_EQ(rgb->pixels.size(), 1366u * 768 * 3);
  for (std::size_t i = 0; i < blended.colours().size(); ++i) {
    // colours() has one value per picture pixel, the file three samples, so pixel i starts at
    // sample 3 * i.
    const Rgb24 c = Rgb24Of(blended.colours()[i]);
    ASSERT_EQ((Rgb24{rgb->pixels[3 * i], rgb->pixels[3 * i + 1], rgb->pixels[3 * i + 2]}), c) << i;
  }
  // One colour and the bars, attribute 0: nothing to blend, so indexed, each colour its
  // lowest attribute.
  screen.Fill(4);
  // Attributes 2 and 4 now share a colour, so a screen filled with 4 must come out as index 2.
  palette[2] = palette[4];
  ExportPicture plain(1366, 768, FitMode::kContain);  // 1024 x 768 at (171, 0)
  const auto indexed = write(plain);
  ASSERT_TRUE(indexed);
  EXPECT_EQ(indexed->colour_type, PNG_COLOR_TYPE_PALETTE);
  EXPECT_EQ(indexed->bit_depth, 4);
  // The bars are (1366 - 1024) / 2 = 171 pixels wide, so the picture covers columns 171 to 171 +
  // 1024 - 1 = 1194. The four columns checked lie on either side of its two edges.
  EXPECT_EQ(indexed->pixels[170], 0);
  EXPECT_EQ(indexed->pixels[171], 2);
  EXPECT_EQ(indexed->pixels[1194], 2);
  EXPECT_EQ(indexed->pixels[1195], 0);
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
  // Levels are 6-bit ones widened as in the first test: 121 comes from 30, as (30 * 255 + 31) /
  // 63, and 243, 162 and 81 further down from 60, 40 and 20.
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
