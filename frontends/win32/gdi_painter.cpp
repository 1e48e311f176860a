/*
 * Draws the screen into a device context in one of two ways, chosen by the layout that the fit
 * painter computes for the window's size. With square sampling, GDI stretches the 8-bit screen
 * itself and black bars fill the rest. Otherwise the fit painter fills a 32-bit buffer of the
 * window's size, which is copied across unscaled. The layout and the buffer are kept between calls
 * and renewed when the size changes.
 */
#include "frontends/win32/gdi_painter.h"

namespace kaleidoscope {

namespace {

// An 8-bit image's header and its sixteen colours, top row first.
struct IndexedImageInfo {
  BITMAPINFOHEADER header;
  RGBQUAD colours[kAttributeCount];
};

BITMAPINFOHEADER TopDownHeader(int width_px, int height_px, WORD bits_per_pixel) {
  BITMAPINFOHEADER header{};
  header.biSize = sizeof header;
  header.biWidth = width_px;
  // A negative height marks the rows as running from the top down; a positive one would show the
  // picture upside down.
  header.biHeight = -height_px;
  header.biPlanes = 1;
  header.biBitCount = bits_per_pixel;
  header.biCompression = BI_RGB;
  return header;
}

IndexedImageInfo IndexedScreen(const Palette& palette) {
  IndexedImageInfo info{};
  info.header = TopDownHeader(kScreenWidth_px, kScreenHeight_px, 8);
  info.header.biClrUsed = kAttributeCount;
  for (int a = 0; a < kAttributeCount; ++a) {
    const Rgb18& colour = palette[a];
    info.colours[a] = RGBQUAD{.rgbBlue = ToEightBit(colour.blue),
                              .rgbGreen = ToEightBit(colour.green),
                              .rgbRed = ToEightBit(colour.red),
                              .rgbReserved = 0};
  }
  return info;
}

void FillBlack(HDC dc, int left, int top, int right, int bottom) {
  // A bar without area is skipped: a picture that starts at row 0 makes the top bar 0 high.
  if (right <= left || bottom <= top) return;
  const RECT rect{left, top, right, bottom};
  FillRect(dc, &rect, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
}

}  // namespace

void GdiPainter::Paint(HDC dc, int width_px, int height_px, const Screen& screen,
                       const Palette& palette) {
  if (width_px <= 0 || height_px <= 0) return;
  if (painter_.layout().width_px != width_px || painter_.layout().height_px != height_px) {
    painter_ = FitPainter(width_px, height_px, mode_);
    xrgb_.clear();
  }
  const FitLayout& layout = painter_.layout();
  if (layout.sampling == FitSampling::kSquares) {
    // The bars around the picture, then the screen stretched over it (GDI clips what
    // a cover's picture has beyond the window).
    const PixelRect& shown = layout.picture;
    FillBlack(dc, 0, 0, width_px, shown.top);
    FillBlack(dc, 0, shown.bottom, width_px, height_px);
    FillBlack(dc, 0, shown.top, shown.left, shown.bottom);
    FillBlack(dc, shown.right, shown.top, width_px, shown.bottom);
    const IndexedImageInfo info = IndexedScreen(palette);
    // The cast works because the sixteen colours directly follow the header, where GDI looks for
    // the colour table. Rows of an 8-bit image must fill whole groups of four bytes, which 640
    // pixels do without padding.
    StretchDIBits(dc, static_cast<int>(layout.x.origin), static_cast<int>(layout.y.origin),
                  kScreenWidth_px * layout.scale, kScreenHeight_px * layout.scale, 0, 0,
                  kScreenWidth_px, kScreenHeight_px, screen.attributes().data(),
                  reinterpret_cast<const BITMAPINFO*>(&info), DIB_RGB_COLORS, SRCCOPY);
    return;
  }
  xrgb_.resize(static_cast<std::size_t>(width_px) * static_cast<std::size_t>(height_px));
  painter_.Paint(screen, palette, XrgbBuffer{.pixels = xrgb_.data(), .stride_bytes = width_px * 4});
  BITMAPINFO info{};
  info.bmiHeader = TopDownHeader(width_px, height_px, 32);
  SetDIBitsToDevice(dc, 0, 0, static_cast<DWORD>(width_px), static_cast<DWORD>(height_px), 0, 0, 0,
                    static_cast<UINT>(height_px), xrgb_.data(), &info, DIB_RGB_COLORS);
}

}  // namespace kaleidoscope
