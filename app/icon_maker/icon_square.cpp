#include "app/icon_maker/icon_square.h"

namespace kaleidoscope {

namespace {

constexpr std::size_t kChannels = 3;

std::size_t Offset(int side_px, int x, int y) {
  return (static_cast<std::size_t>(y) * static_cast<std::size_t>(side_px) +
          static_cast<std::size_t>(x)) *
         kChannels;
}

// How much of source pixel `from` lies in output pixel `to`, both measured on a grid of
// source_px * target_px units: source pixel i spans [i * target_px, (i + 1) * target_px),
// output pixel j spans [j * source_px, (j + 1) * source_px).
int64_t Overlap(int from, int to, int source_px, int target_px) {
  const int64_t begin = std::max(int64_t{from} * target_px, int64_t{to} * source_px);
  const int64_t end = std::min(int64_t{from + 1} * target_px, int64_t{to + 1} * source_px);
  return std::max<int64_t>(0, end - begin);
}

}  // namespace

SquareImage CropSquare(const Screen& screen, const Palette& palette, int centre_x, int centre_y,
                       int side_px) {
  SquareImage square{.side_px = side_px, .rgb = std::vector<uint8_t>(Offset(side_px, 0, side_px))};
  const int left = centre_x - side_px / 2;
  const int top = centre_y - side_px / 2;
  for (int y = 0; y < side_px; ++y) {
    for (int x = 0; x < side_px; ++x) {
      const Rgb18& colour = palette[screen.Get(left + x, top + y)];
      uint8_t* pixel = &square.rgb[Offset(side_px, x, y)];
      pixel[0] = ToEightBit(colour.red);
      pixel[1] = ToEightBit(colour.green);
      pixel[2] = ToEightBit(colour.blue);
    }
  }
  return square;
}

SquareImage Resample(const SquareImage& source, int side_px) {
  const int from_px = source.side_px;
  SquareImage target{.side_px = side_px, .rgb = std::vector<uint8_t>(Offset(side_px, 0, side_px))};
  // Every output pixel covers from_px^2 units of area in each direction's grid product.
  const int64_t area = int64_t{from_px} * from_px;
  for (int ty = 0; ty < side_px; ++ty) {
    // The source rows this output row touches.
    const int first_y = static_cast<int>(int64_t{ty} * from_px / side_px);
    const int last_y = static_cast<int>((int64_t{ty + 1} * from_px - 1) / side_px);
    for (int tx = 0; tx < side_px; ++tx) {
      const int first_x = static_cast<int>(int64_t{tx} * from_px / side_px);
      const int last_x = static_cast<int>((int64_t{tx + 1} * from_px - 1) / side_px);
      int64_t sums[kChannels] = {0, 0, 0};
      for (int sy = first_y; sy <= last_y; ++sy) {
        const int64_t weight_y = Overlap(sy, ty, from_px, side_px);
        for (int sx = first_x; sx <= last_x; ++sx) {
          const int64_t weight = weight_y * Overlap(sx, tx, from_px, side_px);
          const uint8_t* pixel = &source.rgb[Offset(from_px, sx, sy)];
          for (std::size_t c = 0; c < kChannels; ++c) sums[c] += weight * pixel[c];
        }
      }
      uint8_t* pixel = &target.rgb[Offset(side_px, tx, ty)];
      for (std::size_t c = 0; c < kChannels; ++c) {
        pixel[c] = static_cast<uint8_t>((sums[c] + area / 2) / area);
      }
    }
  }
  return target;
}

SquareImage ReduceInSteps(const SquareImage& source, int side_px) {
  SquareImage image = source;
  while (image.side_px > 2 * side_px) image = Resample(image, image.side_px / 2);
  if (image.side_px != side_px) image = Resample(image, side_px);
  return image;
}

}  // namespace kaleidoscope
