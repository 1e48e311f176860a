// The screensaver's own parts that need no display: pixel values on TrueColor
// visuals, and the fitted screen written into images of every pixel format.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <tuple>
#include <vector>

// After GoogleTest, whose names X11's macros (None, Bool, Status) would replace.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "frontends/picture/xrgb.h"
#include "frontends/saver/image_fill.h"
#include "frontends/saver/true_colour.h"

namespace kaleidoscope {
namespace {

// A channel of 0 to 255 is scaled to the width of its mask's field, rounded to the nearest step
// and shifted into place.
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
  // In 5 bits 128 becomes 128 * 31 / 255 = 15.6, so 16, and in 6 bits 31.6, so 32; cutting off
  // would give 15 and 31. In 10 bits it is 513.5, so 514. Empty masks have no field to fill and
  // give 0.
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
  // Owns the pixels that image.data points at, so it must live as long as the image is used. A
  // copy of the struct would still point at the original's bytes.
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
    // The usual 24-bit visual keeps each pixel in 32 bits, so depth and pixel size differ there;
    // at 16 bits they are the same.
    image.depth = bits_per_pixel == 32 ? 24 : bits_per_pixel;
    image.bits_per_pixel = bits_per_pixel;
    // Rows padded to 32 bits, plus a little more, as a server's format may ask.
    image.bytes_per_line = (width * bits_per_pixel / 8 + 3) / 4 * 4 + 8;
    // The size goes by the padded row, not by the width: 5 pixels of 16 bits need 10 bytes, padded
    // to 12, plus 8, so 20. The filler is not zero, so a pixel left unwritten does not pass for
    // black.
    bytes.assign(static_cast<std::size_t>(image.bytes_per_line) * height, '\x55');
    image.data = bytes.data();
    image.red_mask = bits_per_pixel == 16 ? 0xF800 : 0xFF0000;
    image.green_mask = bits_per_pixel == 16 ? 0x07E0 : 0x00FF00;
    image.blue_mask = bits_per_pixel == 16 ? 0x001F : 0x0000FF;
    // Chooses the pixel access functions that XGetPixel calls from the fields set above, so it has
    // to come after them.
    XInitImage(&image);
  }
  unsigned long At(int x, int y) { return XGetPixel(&image, x, y); }
};

struct Format {
  const char* name;
  int bits_per_pixel;
  int byte_order;
};
// Both byte orders are listed, so on any host one of them differs from the machine's own and needs
// its bytes swapped.
constexpr Format kFormats[] = {{"32 bits, LSB first", 32, LSBFirst},
                               {"32 bits, MSB first", 32, MSBFirst},
                               {"16 bits, LSB first", 16, LSBFirst},
                               {"16 bits, MSB first", 16, MSBFirst}};

class ImageFill : public ::testing::Test {
 protected:
  void SetUp() override {
    // The fixed seed gives the same screen on every run. Random attributes make most neighbours
    // differ, so blending and misplaced pixels show.
    std::mt19937 random(5);
    for (uint8_t& a : screen->attributes()) a = static_cast<uint8_t>(random() % 16);
  }
  std::unique_ptr<Screen> screen = std::make_unique<Screen>();
  Palette palette = Palette::VgaDefault();
};

// The painter's picture of the whole window is the reference. FillFitted writes the shown
// rectangle into an image of just that size, and each pixel must equal the reference colour put
// through the image's masks.
TEST_F(ImageFill, EveryTrueColourFormatShowsThePaintersColours) {
  // A factor between whole ones with bars (contain), and one below 1 (cover).
  for (const auto& [width, height, mode] :
       {std::tuple{700, 520, FitMode::kContain}, std::tuple{300, 200, FitMode::kCover}}) {
    FitPainter painter(width, height, mode);
    std::vector<uint32_t> whole(static_cast<std::size_t>(width * height));
    // The row stride is in bytes, four for each XRGB pixel.
    painter.Paint(*screen, palette, XrgbBuffer{whole.data(), std::ptrdiff_t{width} * 4});
    const PixelRect shown = painter.layout().picture;
    for (const Format& format : kFormats) {
      SCOPED_TRACE(format.name);
      MemoryImage memory(shown.width(), shown.height(), format.bits_per_pixel, format.byte_order);
      const TrueColourMasks masks{memory.image.red_mask, memory.image.green_mask,
                                  memory.image.blue_mask};
      ImageScratch scratch;
      FillFitted(painter, *screen, palette, {.true_colour = true, .masks = masks}, scratch,
                 memory.image);
      for (int y = 0; y < shown.height(); ++y) {
        for (int x = 0; x < shown.width(); ++x) {
          const Rgb24 c =
              Rgb24Of(whole[static_cast<std::size_t>((shown.top + y) * width + shown.left + x)]);
          ASSERT_EQ(memory.At(x, y), TrueColourPixel(masks, c.red, c.green, c.blue))
              << width << "x" << height << " at " << x << ", " << y;
        }
      }
    }
  }
}

TEST_F(ImageFill, WithoutFixedColoursEachPixelIsItsAttributesValue) {
  FitPainter painter(700, 520, FitMode::kContain);
  std::vector<uint8_t> attributes(700 * 520);
  // One byte per pixel here, so the stride equals the width; the rectangle is the whole window,
  // bars included.
  painter.PaintAttributes(*screen, palette, attributes.data(), 700, {0, 0, 700, 520});
  const PixelRect shown = painter.layout().picture;
  ImageColours colours;
  // Turns the lookup from the masks to attribute_pixels, one pixel value for each attribute.
  colours.true_colour = false;
  for (int a = 0; a < kAttributeCount; ++a) {
    // The offset keeps every value apart from the attribute itself, so writing the bare attribute
    // would fail, and the highest, 0x100F, still fits the image's 16 bits.
    colours.attribute_pixels[static_cast<std::size_t>(a)] = 0x1000 + static_cast<unsigned long>(a);
  }
  MemoryImage memory(shown.width(), shown.height(), 16, LSBFirst);
  ImageScratch scratch;
  FillFitted(painter, *screen, palette, colours, scratch, memory.image);
  for (int y = 0; y < shown.height(); ++y) {
    for (int x = 0; x < shown.width(); ++x) {
      ASSERT_EQ(
          memory.At(x, y),
          0x1000u + attributes[static_cast<std::size_t>((shown.top + y) * 700 + shown.left + x)])
          << x << ", " << y;
    }
  }
}

}  // namespace
}  // namespace kaleidoscope
