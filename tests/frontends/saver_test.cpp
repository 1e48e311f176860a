// The screensaver's own parts that need no display: pixel values on TrueColor
// visuals, and the screen written into images of every pixel format.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

// After GoogleTest, whose names X11's macros (None, Bool, Status) would replace.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "frontends/saver/image_fill.h"
#include "frontends/saver/true_colour.h"

namespace kaleidoscope {
namespace {

TEST(TrueColourPixel, EachChannelSpreadOverItsField) {
  struct Case {
    TrueColourMasks masks;
    uint8_t red, green, blue;
    unsigned long pixel;
  };
  const TrueColourMasks rgb24{0xFF0000, 0x00FF00, 0x0000FF};
  const TrueColourMasks bgr24{0x0000FF, 0x00FF00, 0xFF0000};
  const TrueColourMasks rgb565{0xF800, 0x07E0, 0x001F};
  const TrueColourMasks rgb30{0x3FF00000, 0x000FFC00, 0x000003FF};
  for (const Case& c : {
           Case{rgb24, 255, 128, 0, 0xFF8000},
           Case{rgb24, 0, 0, 121, 0x000079},  // the wallpaper's attribute 0
           Case{bgr24, 255, 128, 0, 0x0080FF},
           Case{rgb565, 255, 255, 255, 0xFFFF},
           Case{rgb565, 128, 128, 128, 16u << 11 | 32u << 5 | 16u},  // nearest, not truncated
           Case{rgb30, 255, 0, 255, 0x3FF003FF},
           Case{rgb30, 128, 0, 0, 514u << 20},
           Case{TrueColourMasks{}, 255, 255, 255, 0},
       }) {
    EXPECT_EQ(TrueColourPixel(c.masks, c.red, c.green, c.blue), c.pixel)
        << int{c.red} << "," << int{c.green} << "," << int{c.blue};
  }
}

// An image in client memory, as Xlib lays one out, without a display.
struct MemoryImage {
  std::vector<char> bytes;
  XImage image{};

  MemoryImage(int width, int height, int bits_per_pixel, int byte_order) {
    image.width = width;
    image.height = height;
    image.format = ZPixmap;
    image.byte_order = byte_order;
    image.bitmap_unit = 32;
    image.bitmap_bit_order = MSBFirst;
    image.bitmap_pad = 32;
    image.depth = bits_per_pixel == 32 ? 24 : bits_per_pixel;
    image.bits_per_pixel = bits_per_pixel;
    // Rows padded to 32 bits, plus a little more, as a server's format may ask.
    image.bytes_per_line = (width * bits_per_pixel / 8 + 3) / 4 * 4 + 8;
    bytes.assign(static_cast<std::size_t>(image.bytes_per_line) * height, '\x55');
    image.data = bytes.data();
    image.red_mask = bits_per_pixel == 16 ? 0xF800 : 0xFF0000;
    image.green_mask = bits_per_pixel == 16 ? 0x07E0 : 0x00FF00;
    image.blue_mask = bits_per_pixel == 16 ? 0x001F : 0x0000FF;
    XInitImage(&image);
  }
  unsigned long At(int x, int y) { return XGetPixel(&image, x, y); }
};

PixelValues Pixels(unsigned long base) {
  PixelValues pixels{};
  for (int a = 0; a < kAttributeCount; ++a) {
    pixels[static_cast<std::size_t>(a)] = base + static_cast<unsigned long>(a) * 0x0101;
  }
  return pixels;
}

struct Format {
  const char* name;
  int bits_per_pixel;
  int byte_order;
};
constexpr Format kFormats[] = {{"32 bits, LSB first", 32, LSBFirst},
                               {"32 bits, MSB first", 32, MSBFirst},
                               {"16 bits, LSB first", 16, LSBFirst},
                               {"16 bits, MSB first", 16, MSBFirst}};

TEST(ImageFill, EveryScreenPixelBecomesASquareOfTheScaleInEveryFormat) {
  const auto screen = std::make_unique<Screen>();
  screen->Set(0, 0, 3);
  screen->Set(639, 0, 5);
  screen->Set(321, 240, 15);
  screen->Set(639, 479, 9);
  for (const Format& format : kFormats) {
    SCOPED_TRACE(format.name);
    MemoryImage memory(1280, 960, format.bits_per_pixel, format.byte_order);
    const PixelValues pixels = Pixels(0x1000);
    FillEnlarged(*screen, pixels, 2, memory.image);
    for (int k = 0; k < 4; ++k) {
      const int dx = k % 2;
      const int dy = k / 2;
      EXPECT_EQ(memory.At(0 + dx, 0 + dy), pixels[3]);
      EXPECT_EQ(memory.At(1278 + dx, 0 + dy), pixels[5]);
      EXPECT_EQ(memory.At(642 + dx, 480 + dy), pixels[15]);
      EXPECT_EQ(memory.At(1278 + dx, 958 + dy), pixels[9]);
    }
    EXPECT_EQ(memory.At(2, 0), pixels[0]);
    EXPECT_EQ(memory.At(644, 481), pixels[0]);
    EXPECT_EQ(memory.At(1277, 959), pixels[0]);
  }
}

TEST(ImageFill, ASmallPictureGoesPixelForPixelFromTheCorner) {
  const std::vector<uint8_t> attributes = {1, 2, 3, 4, 5, 6};  // 3 x 2
  for (const Format& format : kFormats) {
    SCOPED_TRACE(format.name);
    MemoryImage memory(4, 3, format.bits_per_pixel, format.byte_order);
    const PixelValues pixels = Pixels(0x2000);
    FillFromAttributes(attributes, 3, pixels, memory.image);
    EXPECT_EQ(memory.At(0, 0), pixels[1]);
    EXPECT_EQ(memory.At(2, 0), pixels[3]);
    EXPECT_EQ(memory.At(0, 1), pixels[4]);
    EXPECT_EQ(memory.At(2, 1), pixels[6]);
    // Outside the picture the image is as it was (XGetPixel gives the depth's bits).
    const unsigned long untouched = format.bits_per_pixel == 32 ? 0x555555 : 0x5555;
    EXPECT_EQ(memory.At(3, 0), untouched);
    EXPECT_EQ(memory.At(0, 2), untouched);
  }
}

}  // namespace
}  // namespace kaleidoscope
