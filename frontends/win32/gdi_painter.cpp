#include "frontends/win32/gdi_painter.h"

#include "frontends/picture/letterbox_view.h"
#include "frontends/picture/majority_vote.h"

namespace kaleidoscope {

namespace {

// An 8-bit image's header and its sixteen colours, top row first.
struct IndexedImageInfo {
  BITMAPINFOHEADER header;
  RGBQUAD colours[kAttributeCount];
};

IndexedImageInfo IndexedImage(int width_px, int height_px, const Palette& palette) {
  IndexedImageInfo info{};
  info.header.biSize = sizeof info.header;
  info.header.biWidth = width_px;
  info.header.biHeight = -height_px;
  info.header.biPlanes = 1;
  info.header.biBitCount = 8;
  info.header.biCompression = BI_RGB;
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

// Rows of a device-independent image start at multiples of four bytes.
int PaddedRow(int width_px) { return (width_px + 3) / 4 * 4; }

void FillRectangle(HDC dc, HBRUSH brush, int left, int top, int right, int bottom) {
  if (right <= left || bottom <= top) return;
  const RECT rect{left, top, right, bottom};
  FillRect(dc, &rect, brush);
}

// The window around the picture.
void FillBorders(HDC dc, int width_px, int height_px, const ViewRect& view, const Rgb18& colour) {
  const HBRUSH brush = CreateSolidBrush(
      RGB(ToEightBit(colour.red), ToEightBit(colour.green), ToEightBit(colour.blue)));
  if (brush == nullptr) return;
  const int right = view.x + view.width;
  const int bottom = view.y + view.height;
  FillRectangle(dc, brush, 0, 0, width_px, view.y);
  FillRectangle(dc, brush, 0, bottom, width_px, height_px);
  FillRectangle(dc, brush, 0, view.y, view.x, bottom);
  FillRectangle(dc, brush, right, view.y, width_px, bottom);
  DeleteObject(brush);
}

}  // namespace

void GdiPainter::Paint(HDC dc, int width_px, int height_px, const Screen& screen,
                       const Palette& palette) {
  const ViewRect view = LetterboxView(width_px, height_px);
  if (view.width <= 0 || view.height <= 0) return;
  FillBorders(dc, width_px, height_px, view, palette[0]);
  if (view.scale > 0) {
    const IndexedImageInfo info = IndexedImage(kScreenWidth_px, kScreenHeight_px, palette);
    StretchDIBits(dc, view.x, view.y, view.width, view.height, 0, 0, kScreenWidth_px,
                  kScreenHeight_px, screen.attributes().data(),
                  reinterpret_cast<const BITMAPINFO*>(&info), DIB_RGB_COLORS, SRCCOPY);
    return;
  }
  // Smaller than the screen: each pixel the attribute most of its block shows.
  const int row_bytes = PaddedRow(view.width);
  small_picture_.resize(static_cast<std::size_t>(row_bytes) * static_cast<std::size_t>(view.height));
  const MajorityVote vote(palette);
  for (int j = 0; j < view.height; ++j) {
    uint8_t* row = small_picture_.data() + static_cast<std::size_t>(j) * row_bytes;
    for (int i = 0; i < view.width; ++i) row[i] = vote.WinnerOfCell(screen, i, j, view.width, view.height);
  }
  const IndexedImageInfo info = IndexedImage(view.width, view.height, palette);
  SetDIBitsToDevice(dc, view.x, view.y, static_cast<DWORD>(view.width),
                    static_cast<DWORD>(view.height), 0, 0, 0, static_cast<UINT>(view.height),
                    small_picture_.data(), reinterpret_cast<const BITMAPINFO*>(&info),
                    DIB_RGB_COLORS);
}

}  // namespace kaleidoscope
