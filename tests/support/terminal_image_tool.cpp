// Writes a screen, read from an indexed PNG such as the headless front end's,
// as the terminal front end would send it in one image protocol, so that the
// tests can hand the bytes to decoders of their own.
//
//   terminal_image_tool sixel 2 noon.png noon.six    # also kitty, iterm
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "frontends/terminal/iterm_image.h"
#include "frontends/terminal/kitty_image.h"
#include "frontends/terminal/png_image.h"
#include "frontends/terminal/sixel_image.h"
#include "support/png_reader.h"

int main(int argc, char** argv) {
  using namespace kaleidoscope;
  if (argc != 5) {
    std::cerr << "usage: terminal_image_tool kitty|sixel|iterm SCALE IN.png OUT\n";
    return 2;
  }
  const std::string_view protocol = argv[1];
  const int scale = std::atoi(argv[2]);
  const auto png = testing::ReadIndexedPng(argv[3]);
  if (!png || png->width != kScreenWidth_px || png->height != kScreenHeight_px || scale < 1 ||
      png->palette_rgb.size() < 3 * kAttributeCount) {
    std::cerr << "terminal_image_tool: " << argv[3] << " is no 640 x 480 indexed PNG\n";
    return 1;
  }
  auto screen = std::make_unique<Screen>();
  for (int y = 0; y < kScreenHeight_px; ++y)
    for (int x = 0; x < kScreenWidth_px; ++x)
      screen->Set(x, y, png->pixels[static_cast<std::size_t>(y * kScreenWidth_px + x)]);
  // The file holds each colour's 8-bit form, of which the 6-bit one is the nearest.
  Palette palette;
  const auto six = [&](std::size_t i) {
    return static_cast<uint8_t>((png->palette_rgb[i] * 63 + 127) / 255);
  };
  for (int a = 0; a < kAttributeCount; ++a) {
    const auto i = static_cast<std::size_t>(3 * a);
    palette[a] = Rgb18{six(i), six(i + 1), six(i + 2)};
  }
  std::string out;
  std::vector<uint8_t> picture;
  ScreenPngEncoder encoder;
  if (protocol == "sixel") {
    SixelEncoder().Append(*screen, palette, scale, out);
  } else if (protocol == "kitty" && encoder.Encode(*screen, palette, scale, picture)) {
    AppendKittyImage(picture, /*image_id=*/1, out);
  } else if (protocol == "iterm" && encoder.Encode(*screen, palette, scale, picture)) {
    AppendItermImage(picture, kScreenWidth_px * scale, kScreenHeight_px * scale, out);
  } else {
    std::cerr << "terminal_image_tool: unknown protocol " << protocol << '\n';
    return 2;
  }
  std::ofstream(argv[4], std::ios::binary) << out;
  return 0;
}
