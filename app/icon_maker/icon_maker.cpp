// kaleidoscope_icon_maker: the program's icons, made at build time from one of
// its own wallpapers, so that an icon is the program's own pen work and no
// image tool is needed to build it.
//
//   kaleidoscope_icon_maker OUT_DIR SIZE...
//   kaleidoscope_icon_maker build/icons 16 32 48 64 128 256
//     -> build/icons/16x16.png ... build/icons/256x256.png
//
// It draws the wallpaper of 03:00:01 (what `kaleidoscope --headless --time
// 03:00:01` writes), whose kaleidoscopes have a white hexagon at their
// centre that still reads at 16 x 16, and cuts the 256 x 256 square around
// the tile centre (276, 160): one whole kaleidoscope and parts of the six
// around it. Each SIZE (1 to 1024) becomes OUT_DIR/SIZExSIZE.png, an 8-bit RGB PNG:
// smaller sizes are the square reduced in steps, larger ones enlarged, with
// sharp pixels at multiples of 256. OUT_DIR must exist. Exit code 0, 1 if a
// file cannot be written or the program fails, 2 for a usage error; each
// problem is one line on standard error.
#include <charconv>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "app/icon_maker/icon_square.h"
#include "app/icon_maker/rgb_png_writer.h"
#include "app/icon_maker/wallpaper_capture.h"

namespace {

using namespace kaleidoscope;

constexpr uint32_t kWallpaperStart_hundredths = 1'080'100;  // 03:00:01
constexpr int kTileCentreX = 276;
constexpr int kTileCentreY = 160;
constexpr int kSquareSide_px = 256;
constexpr int kLargestSize_px = 1024;
constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

int Usage(const std::string& problem) {
  std::cerr << "kaleidoscope_icon_maker: " << problem
            << "\nusage: kaleidoscope_icon_maker OUT_DIR SIZE... (sizes 1 to " << kLargestSize_px
            << ")\n";
  return kExitUsage;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return Usage("need a folder and at least one size");
  const std::string folder = argv[1];
  std::vector<int> sizes;
  for (int i = 2; i < argc; ++i) {
    const std::string_view text = argv[i];
    int size = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), size);
    if (error != std::errc{} || end != text.data() + text.size() || size < 1 ||
        size > kLargestSize_px) {
      return Usage("invalid size '" + std::string(text) + "'");
    }
    sizes.push_back(size);
  }

  const auto wallpaper = CaptureWallpaper(kWallpaperStart_hundredths);
  if (!wallpaper) {
    std::cerr << "kaleidoscope_icon_maker: the program did not finish its wallpaper\n";
    return kExitFailure;
  }
  const SquareImage square =
      CropSquare(wallpaper->screen, wallpaper->palette, kTileCentreX, kTileCentreY, kSquareSide_px);
  for (int size : sizes) {
    const std::string name = std::to_string(size) + "x" + std::to_string(size) + ".png";
    std::string error;
    if (!WriteRgbPng(folder + "/" + name, ReduceInSteps(square, size), error)) {
      std::cerr << "kaleidoscope_icon_maker: " << error << '\n';
      return kExitFailure;
    }
  }
  return 0;
}
