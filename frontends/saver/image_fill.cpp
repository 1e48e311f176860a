/*
 * Paints the fitted picture into an X image by one of three routes. A true-colour image in native
 * 32-bit XRGB is painted in place, other true-colour images are converted pixel by pixel from a
 * scratch picture, and the rest look up each attribute in a pixel table. On every route the
 * image's origin is the picture's top-left corner, not the layout's.
 */
#include "frontends/saver/image_fill.h"

#include <X11/Xutil.h>

#include <bit>

#include "frontends/picture/xrgb.h"

namespace kaleidoscope {

namespace {

bool HoldsNativeXrgb(const XImage& image) {
  // Pixels are stored as whole uint32_t values, so the image must share the host's byte order or
  // its colour bytes would be swapped.
  const int native = std::endian::native == std::endian::little ? LSBFirst : MSBFirst;
  return image.bits_per_pixel == 32 && image.byte_order == native && image.red_mask == 0xFF0000 &&
         image.green_mask == 0x00FF00 && image.blue_mask == 0x0000FF;
}

}  // namespace

void FillFitted(FitPainter& painter, const Screen& screen, const Palette& palette,
                const ImageColours& colours, ImageScratch& scratch, XImage& image) {
  const FitLayout& layout = painter.layout();
  const PixelRect& shown = layout.picture;
  const int width = shown.width();
  const int height = shown.height();
  if (colours.true_colour && HoldsNativeXrgb(image)) {
    painter.PaintPart(screen, palette,
                      XrgbBuffer{reinterpret_cast<uint32_t*>(image.data), image.bytes_per_line},
                      shown);
    return;
  }
  if (colours.true_colour) {
    scratch.xrgb.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    painter.PaintPart(screen, palette, XrgbBuffer{scratch.xrgb.data(), std::ptrdiff_t{width} * 4},
                      shown);
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        const Rgb24 c = Rgb24Of(scratch.xrgb[static_cast<std::size_t>(y * width + x)]);
        XPutPixel(&image, x, y, TrueColourPixel(colours.masks, c.red, c.green, c.blue));
      }
    }
    return;
  }
  const std::size_t area_width = static_cast<std::size_t>(layout.width_px);
  // This buffer spans the whole layout area, so reading starts at the picture's offset: with top
  // 2, left 10 and area width 100, the first row begins at index 210.
  scratch.attributes.resize(area_width * static_cast<std::size_t>(layout.height_px));
  painter.PaintAttributes(screen, palette, scratch.attributes.data(),
                          static_cast<std::ptrdiff_t>(area_width), shown);
  for (int y = 0; y < height; ++y) {
    const uint8_t* row = scratch.attributes.data() +
                         static_cast<std::size_t>(shown.top + y) * area_width +
                         static_cast<std::size_t>(shown.left);
    for (int x = 0; x < width; ++x) {
      // The mask keeps the table index within 0 to 15.
      XPutPixel(&image, x, y, colours.attribute_pixels[row[x] & 0x0F]);
    }
  }
}

}  // namespace kaleidoscope
