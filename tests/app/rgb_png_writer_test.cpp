// The icon maker's PNG files: RGB samples as they are, and nothing left by a failure.
#include "app/icon_maker/rgb_png_writer.h"

#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <filesystem>

#include "support/png_reader.h"

namespace kaleidoscope {
namespace {

namespace fs = std::filesystem;

TEST(RgbPngWriterTest, WritesTheSamplesAndLeavesNothingOnFailure) {
  // The process id in the name keeps test runs at the same time out of each other's folder, which
  // matters because the files in it are counted below.
  const fs::path folder =
      fs::temp_directory_path() / ("kaleidoscope-icon-" + std::to_string(getpid()));
  fs::create_directories(folder);
  const SquareImage square{.side_px = 2, .rgb = {1, 2, 3, 250, 251, 252, 0, 0, 0, 255, 128, 7}};
  std::string error;
  const std::string path = (folder / "2x2.png").string();
  ASSERT_TRUE(WriteRgbPng(path, square, error)) << error;
  const auto image = testing::ReadIndexedPng(path);
  ASSERT_TRUE(image);
  EXPECT_EQ(image->width, 2);
  EXPECT_EQ(image->height, 2);
  EXPECT_EQ(image->bit_depth, 8);
  EXPECT_EQ(image->colour_type, PNG_COLOR_TYPE_RGB);
  // Compares the samples in order, row by row with three bytes to a pixel, so swapped channels or
  // rows would show.
  EXPECT_EQ(image->pixels, square.rgb);

  const std::string missing = (folder / "no-such-folder" / "2x2.png").string();
  EXPECT_FALSE(WriteRgbPng(missing, square, error));
  EXPECT_NE(error.find(missing), std::string::npos) << error;
  fs::create_directories(folder / "occupied.png");  // a folder where the file should go
  EXPECT_FALSE(WriteRgbPng((folder / "occupied.png").string(), square, error));
  // Counts through subfolders and adds 1 for each regular file. Only 2x2.png from the first write
  // may remain; the folder occupied.png does not count, but a partly written file under another
  // name would.
  std::size_t files = 0;
  for (const auto& entry : fs::recursive_directory_iterator(folder))
    files += entry.is_regular_file();
  EXPECT_EQ(files, 1u) << "a failed write left a file behind";
  fs::remove_all(folder);
}

}  // namespace
}  // namespace kaleidoscope
