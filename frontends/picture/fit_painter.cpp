/*
 * Paints the screen into an area of another size, as colours or as attributes. The constructor
 * works out once, for each area column and row, which screen pixels it shows and with what weight,
 * and the painting methods look these samples up. Paint and PaintPart clip their rectangle and
 * hand it to PaintClipped, which fills it with runs of one colour, weighted means or majority
 * winners. PaintAttributes goes by the same samples but picks one attribute per pixel instead of
 * blending. AreaTouchedBy maps the other way, from a changed part of the screen to the area pixels
 * that show it.
 */
#include "frontends/picture/fit_painter.h"

#include <algorithm>
#include <cstring>

#include "frontends/picture/majority_vote.h"

namespace kaleidoscope {

namespace {

// Sums are rounded by multiplying with the reciprocal of their divisor d = 2 * unit^2
// (at most 2 * 1280^2 < 2^22) scaled by 2^52: m = ceil(2^52 / d) is within d of exact,
// so floor(n * m / 2^52) = floor(n / d) for every n below 2^52 / d (and the sums stay
// below 2^30), and n * m stays below 256 * 2^52.
constexpr int kReciprocalShift = 52;

// Adding divisor - 1 makes the division round up. Rounded down, the reciprocal could turn an exact
// multiple of the divisor into a quotient one too small.
uint64_t ReciprocalOf(uint64_t divisor) {
  return ((uint64_t{1} << kReciprocalShift) + divisor - 1) / divisor;
}

using Channels = std::array<uint32_t, 3>;

// Red comes first, the order in which the blends shift the channels back into a pixel.
Channels ChannelsOf(uint32_t xrgb) { return {xrgb >> 16 & 0xFF, xrgb >> 8 & 0xFF, xrgb & 0xFF}; }

}  // namespace

// Members are initialised in the order of their declaration, so the class must declare layout_
// before the samples and the reciprocal that are computed from it.
FitPainter::FitPainter(int width_px, int height_px, FitMode mode)
    : layout_(LayoutToFit(width_px, height_px, mode)),
      columns_(SamplesOf(layout_.x, layout_.sampling, layout_.width_px, kScreenWidth_px)),
      rows_(SamplesOf(layout_.y, layout_.sampling, layout_.height_px, kScreenHeight_px)),
      reciprocal_(ReciprocalOf(2 * static_cast<uint64_t>(layout_.x.unit * layout_.y.unit))) {
  if (layout_.sampling != FitSampling::kArea) return;
  for (int u = layout_.picture.left; u < layout_.picture.right; ++u) {
    // Collects the columns that lie across two screen columns or partly on the bar. At factor 9/4
    // with unit 8, step 18 and origin 1920, column 242 spans units 1936 to 1944: 2 of them fall in
    // screen column 0, which ends at 1938, and 6 in column 1, so it is listed, while 240 and 241
    // are not.
    if (columns_[static_cast<std::size_t>(u)].first_weight != layout_.x.unit) {
      blend_columns_.push_back(u);
    }
  }
}

// Works out one axis. Area pixel u spans the units u * unit to (u + 1) * unit, and dividing its
// distance from the origin by step gives the screen pixel under it. An empty layout has a step of
// 0, but also no pixels, so the loop that divides does not run.
std::vector<FitPainter::Sample> FitPainter::SamplesOf(const FitAxis& axis, FitSampling sampling,
                                                      int area_px, int screen_px) {
  std::vector<Sample> samples(static_cast<std::size_t>(std::max(area_px, 0)));
  const int64_t unit = axis.unit;
  for (int u = 0; u < area_px; ++u) {
    Sample& sample = samples[static_cast<std::size_t>(u)];
    const int64_t begin = u * unit;
    const int64_t end = begin + unit;
    if (sampling == FitSampling::kMajority) {
      // Screen pixel b belongs to the area pixel its far edge lies in (or on the end of).
      const auto clip = [&](int64_t b) {
        return static_cast<int32_t>(std::clamp<int64_t>(b, 0, screen_px));
      };
      // The range is [first, last), and one pixel's last is the next one's first, so no screen
      // pixel votes twice. At factor 1/2 with unit 4, step 2 and origin 0, area pixel 0 takes
      // screen pixels 0 and 1, area pixel 1 takes 2 and 3.
      sample.first = clip(FloorDiv(begin - axis.origin, axis.step));
      sample.last = clip(FloorDiv(end - axis.origin, axis.step));
      // Here centre only tells picture from bar; the attribute itself comes from the vote.
      sample.centre = sample.first < sample.last ? sample.first : -1;
      continue;
    }
    // A factor of at least 1: the pixel meets at most two screen pixels.
    const int64_t first = FloorDiv(begin - axis.origin, axis.step);
    // The overlap of screen pixel b with this area pixel, in units. It takes the index before
    // clipping, so that a neighbour beyond the screen's edge weighs 0 instead of counting the edge
    // pixel again.
    const auto covered = [&](int64_t b) -> int32_t {
      if (b < 0 || b >= screen_px) return 0;
      const int64_t overlap = std::min(axis.EdgeAt(b + 1), end) - std::max(axis.EdgeAt(b), begin);
      return static_cast<int32_t>(std::max<int64_t>(overlap, 0));
    };
    const auto clip = [&](int64_t b) {
      return static_cast<int32_t>(std::clamp<int64_t>(b, 0, screen_px - 1));
    };
    sample.first = clip(first);
    sample.first_weight = covered(first);
    sample.last = clip(first + 1);
    sample.last_weight = covered(first + 1);
    // The first pixel it covers comes first: a first weight of 0 means all bar.
    if (sample.first_weight == 0) {
      // Happens where the picture begins inside an area pixel: with origin 3, unit 8 and step 18,
      // pixel 0 finds screen pixel -1 with weight 0 and screen pixel 0 with weight 5, which moves
      // to the front. The missing 3 units are bar.
      sample.first = sample.last;
      sample.first_weight = sample.last_weight;
      sample.last_weight = 0;
    }
    if (sample.last_weight == 0) sample.last = sample.first;
    // The centre is begin + unit / 2; everything is doubled to keep it whole. For column 242 of
    // the 9/4 example this is 40 / 36, so screen column 1.
    const int64_t centre = FloorDiv(2 * begin + unit - 2 * axis.origin, 2 * axis.step);
    sample.centre = centre >= 0 && centre < screen_px ? static_cast<int32_t>(centre) : -1;
  }
  return samples;
}

void FitPainter::Paint(const Screen& screen, const Palette& palette, XrgbBuffer target,
                       uint32_t bar_xrgb) {
  Paint(screen, palette, target, PixelRect{0, 0, layout_.width_px, layout_.height_px}, bar_xrgb);
}

// Fills the area columns [left, right) of one row; out points at column left, not at column 0.
void FitPainter::PaintSquareRow(const uint8_t* screen_row,
                                const std::array<uint32_t, kAttributeCount>& xrgb,
                                uint32_t bar_xrgb, uint32_t* out, int left, int right) const {
  // Screen column after screen column, each a run of `scale` area columns.
  const int picture_left = std::clamp(layout_.picture.left, left, right);
  // With picture_left as the lower bound the range cannot turn negative. A rectangle wholly beside
  // the picture gets an empty range, and the two fills cover it with bar.
  const int picture_right = std::clamp(layout_.picture.right, picture_left, right);
  std::fill(out, out + (picture_left - left), bar_xrgb);
  std::fill(out + (picture_right - left), out + (right - left), bar_xrgb);
  const auto scale = static_cast<int>(layout_.x.step);
  const auto origin = static_cast<int>(layout_.x.origin);
  // The first run may start in the middle of a square: with origin 320, scale 2 and picture_left
  // 325, x is 2 and run_end 326, so that run is one column wide.
  int x = (picture_left - origin) / scale;
  int run_end = origin + (x + 1) * scale;
  for (int u = picture_left; u < picture_right; ++x, run_end += scale) {
    const uint32_t colour = xrgb[screen_row[x] & 0x0F];
    const int end = std::min(run_end, picture_right);
    for (; u < end; ++u) out[u - left] = colour;
  }
}

PixelRect FitPainter::Clipped(const PixelRect& area_rect) const {
  const PixelRect clipped{std::max(area_rect.left, 0), std::max(area_rect.top, 0),
                          std::min(area_rect.right, layout_.width_px),
                          std::min(area_rect.bottom, layout_.height_px)};
  return clipped.empty() ? PixelRect{} : clipped;
}

void FitPainter::Paint(const Screen& screen, const Palette& palette, XrgbBuffer target,
                       const PixelRect& area_rect, uint32_t bar_xrgb) {
  const PixelRect rect = Clipped(area_rect);
  if (rect.empty()) return;
  // PaintClipped expects a buffer that starts at the rectangle's own corner, so the whole area's
  // buffer is moved on to it.
  PaintClipped(screen, palette, XrgbBuffer{target.Row(rect.top) + rect.left, target.stride_bytes},
               rect, bar_xrgb);
}

// Here the buffer holds area_rect alone. What clipping cuts off at the top or left is skipped in
// the buffer too: a rectangle starting at column -10 is painted from the tenth pixel of each row
// on, and the skipped pixels keep their contents.
void FitPainter::PaintPart(const Screen& screen, const Palette& palette, XrgbBuffer part,
                           const PixelRect& area_rect, uint32_t bar_xrgb) {
  const PixelRect rect = Clipped(area_rect);
  if (rect.empty()) return;
  PaintClipped(screen, palette,
               XrgbBuffer{part.Row(rect.top - area_rect.top) + (rect.left - area_rect.left),
                          part.stride_bytes},
               rect, bar_xrgb);
}

// The rectangle must already be clipped and not empty, because its coordinates index rows_ and
// columns_ unchecked.
void FitPainter::PaintClipped(const Screen& screen, const Palette& palette, XrgbBuffer part,
                              const PixelRect& rect, uint32_t bar_xrgb) {
  const int left = rect.left;
  const int top = rect.top;
  const int right = rect.right;
  const int bottom = rect.bottom;
  // Area row v is part's row v - top, area column u its pixel u - left.
  const auto row_out = [&](int v) { return part.Row(v - top); };
  std::array<uint32_t, kAttributeCount> xrgb{};
  for (int a = 0; a < kAttributeCount; ++a) xrgb[static_cast<std::size_t>(a)] = XrgbOf(palette[a]);
  const uint8_t* attributes = screen.attributes().data();
  const auto screen_row = [&](int32_t y) {
    return attributes + static_cast<std::ptrdiff_t>(y) * kScreenWidth_px;
  };
  const std::size_t row_bytes = static_cast<std::size_t>(right - left) * sizeof(uint32_t);
  const auto fill_bar = [&](uint32_t* out) { std::fill(out, out + (right - left), bar_xrgb); };
  // A row that samples the screen as the one above it does is a copy of it.
  const auto repeats = [&](int v) {
    // The first row is never a copy, since the row above it lies outside the rectangle and perhaps
    // outside the buffer.
    return v > top && rows_[static_cast<std::size_t>(v)] == rows_[static_cast<std::size_t>(v - 1)];
  };
  const auto copy_above = [&](int v) { std::memcpy(row_out(v), row_out(v - 1), row_bytes); };

  switch (layout_.sampling) {
    case FitSampling::kSquares:
      for (int v = top; v < bottom; ++v) {
        const Sample& row = rows_[static_cast<std::size_t>(v)];
        if (row.first_weight == 0) {
          fill_bar(row_out(v));
        } else if (repeats(v)) {
          copy_above(v);
        } else {
          PaintSquareRow(screen_row(row.first), xrgb, bar_xrgb, row_out(v), left, right);
        }
      }
      return;

    case FitSampling::kArea: {
      // Each area pixel's sum of colour times covered area, in unit^2 of the area pixel,
      // bar included, is rounded to the nearest whole value: floor((2 sum + d) / 2d) with
      // d = unit^2. Most pixels lie inside one screen column: in a row inside one screen
      // row they are that pixel's colour, and in a row across two they blend its two
      // attributes by the row's weights, which a table of the 256 pairs made for the row
      // gives. The columns across two screen columns (or the bar) are then summed one by
      // one. A row that samples the screen as the one above does is copied.
      std::array<Channels, kAttributeCount> channels{};
      for (int a = 0; a < kAttributeCount; ++a) {
        channels[static_cast<std::size_t>(a)] = ChannelsOf(xrgb[static_cast<std::size_t>(a)]);
      }
      const Channels bar = ChannelsOf(bar_xrgb);
      const auto unit = static_cast<uint32_t>(layout_.x.unit);
      const uint32_t whole = unit * unit;
      const uint64_t reciprocal = reciprocal_;
      const auto rounded = [&](uint32_t sum) {
        // With unit 8, whole is 64 and the divisor 128: a sum of 100, or 1.56, becomes (200 + 64)
        // / 128 = 2.
        return static_cast<uint32_t>((uint64_t{2} * sum + whole) * reciprocal >> kReciprocalShift);
      };
      const Sample* columns = columns_.data();
      const int picture_left = std::clamp(layout_.picture.left, left, right);
      const int picture_right = std::clamp(layout_.picture.right, picture_left, right);
      // The constructor lists the columns from left to right, so a binary search finds those
      // inside the rectangle.
      const auto blends_begin =
          std::lower_bound(blend_columns_.begin(), blend_columns_.end(), picture_left);
      const auto blends_end = std::lower_bound(blends_begin, blend_columns_.end(), picture_right);
      std::array<uint32_t, kAttributeCount * kAttributeCount> pairs{};
      for (int v = top; v < bottom; ++v) {
        if (repeats(v)) {
          copy_above(v);
          continue;
        }
        const Sample& row = rows_[static_cast<std::size_t>(v)];
        uint32_t* out = row_out(v);
        if (row.first_weight == 0) {
          fill_bar(out);
          continue;
        }
        std::fill(out, out + (picture_left - left), bar_xrgb);
        std::fill(out + (picture_right - left), out + (right - left), bar_xrgb);
        const uint8_t* upper = screen_row(row.first);
        const uint8_t* lower = screen_row(row.last);
        const auto upper_weight = static_cast<uint32_t>(row.first_weight);
        const auto lower_weight = static_cast<uint32_t>(row.last_weight);
        // The row lies inside one screen row, so its colours need no blending. Columns across two
        // screen columns get a provisional colour here, and in the table branch too, which the
        // last loop replaces.
        if (upper_weight == unit) {
          for (int u = picture_left; u < picture_right; ++u) {
            out[u - left] = xrgb[upper[columns[u].first] & 0x0F];
          }
        } else {
          // What neither screen row covers, above 0 only where the picture's top or bottom edge
          // crosses the row.
          const uint32_t bar_weight = unit - upper_weight - lower_weight;
          for (std::size_t a = 0; a < channels.size(); ++a) {
            for (std::size_t b = 0; b < channels.size(); ++b) {
              uint32_t pixel = 0;
              for (std::size_t c = 0; c < 3; ++c) {
                // The factor unit stands for a column covered in full and brings the sum to the
                // unit^2 that rounded expects. With unit 8 and weights 2 and 6, channel values 0
                // and 255 give 8 * 6 * 255 = 12240, which rounds to 191.
                pixel = pixel << 8 |
                        rounded(unit * (upper_weight * channels[a][c] +
                                        lower_weight * channels[b][c] + bar_weight * bar[c]));
              }
              pairs[a * kAttributeCount + b] = pixel;
            }
          }
          for (int u = picture_left; u < picture_right; ++u) {
            const int32_t x = columns[u].first;
            // The upper attribute is the high half of the index, matching a * kAttributeCount + b
            // above; the masks keep it within the 256 entries.
            out[u - left] =
                pairs[static_cast<std::size_t>((upper[x] & 0x0F) << 4 | (lower[x] & 0x0F))];
          }
        }
        for (auto at = blends_begin; at != blends_end; ++at) {
          const Sample& column = columns[*at];
          const auto left_weight = static_cast<uint32_t>(column.first_weight);
          const auto right_weight = static_cast<uint32_t>(column.last_weight);
          const Channels& upper_left = channels[upper[column.first] & 0x0F];
          const Channels& upper_right = channels[upper[column.last] & 0x0F];
          const Channels& lower_left = channels[lower[column.first] & 0x0F];
          const Channels& lower_right = channels[lower[column.last] & 0x0F];
          // The covered part is a product of widths and heights, and the rest is bar. At a corner
          // covered 5 by 5 units of 8 by 8, the bar weighs 64 - 25 = 39.
          const uint32_t bar_weight =
              whole - (left_weight + right_weight) * (upper_weight + lower_weight);
          uint32_t pixel = 0;
          for (std::size_t c = 0; c < 3; ++c) {
            pixel =
                pixel << 8 |
                rounded(
                    upper_weight * (left_weight * upper_left[c] + right_weight * upper_right[c]) +
                    lower_weight * (left_weight * lower_left[c] + right_weight * lower_right[c]) +
                    bar_weight * bar[c]);
          }
          out[*at - left] = pixel;
        }
      }
      return;
    }

    case FitSampling::kMajority: {
      // The vote depends on the palette, so it is made anew for each call.
      const MajorityVote vote(palette);
      for (int v = top; v < bottom; ++v) {
        const Sample& row = rows_[static_cast<std::size_t>(v)];
        uint32_t* out = row_out(v);
        // Majority samples are given no weights, so bar shows as an empty range. Picture rows take
        // separate screen rows, so there is no repeated one to copy.
        if (row.first == row.last) {
          fill_bar(out);
          continue;
        }
        for (int u = left; u < right; ++u) {
          const Sample& column = columns_[static_cast<std::size_t>(u)];
          out[u - left] = column.first == column.last
                              ? bar_xrgb
                              : xrgb[vote.WinnerOfBlock(screen, {column.first, column.last},
                                                        {row.first, row.last})];
        }
      }
      return;
    }
  }
}

// Unlike PaintClipped, this takes the buffer of the whole area and writes at area coordinates. A
// pixel partly on the bar goes to whichever side its centre lies on, except under the majority
// rule, where it is bar only if its range is empty.
void FitPainter::PaintAttributes(const Screen& screen, const Palette& palette, uint8_t* pixels,
                                 std::ptrdiff_t stride_bytes, const PixelRect& area_rect,
                                 uint8_t bar_attribute) {
  const int left = std::max(area_rect.left, 0);
  const int top = std::max(area_rect.top, 0);
  const int right = std::min(area_rect.right, layout_.width_px);
  const int bottom = std::min(area_rect.bottom, layout_.height_px);
  if (left >= right || top >= bottom) return;
  const uint8_t* attributes = screen.attributes().data();
  const auto row_at = [&](int v) { return pixels + v * stride_bytes; };
  const std::size_t row_bytes = static_cast<std::size_t>(right - left);
  const MajorityVote vote(palette);
  for (int v = top; v < bottom; ++v) {
    const Sample& row = rows_[static_cast<std::size_t>(v)];
    uint8_t* out = row_at(v);
    if (row.centre < 0) {
      std::memset(out + left, bar_attribute, row_bytes);
      continue;
    }
    // Only a row painted in this call may be copied; the one above the rectangle may still hold an
    // earlier picture.
    if (v > top && rows_[static_cast<std::size_t>(v - 1)] == row) {
      std::memcpy(out + left, row_at(v - 1) + left, row_bytes);
      continue;
    }
    const uint8_t* source = attributes + static_cast<std::ptrdiff_t>(row.centre) * kScreenWidth_px;
    for (int u = left; u < right; ++u) {
      const Sample& column = columns_[static_cast<std::size_t>(u)];
      if (column.centre < 0) {
        out[u] = bar_attribute;
      } else if (layout_.sampling == FitSampling::kMajority) {
        out[u] = vote.WinnerOfBlock(screen, {column.first, column.last}, {row.first, row.last});
      } else {
        out[u] = source[column.centre];
      }
    }
  }
}

// The result may include pixels that end up unchanged, but it must not miss one that shows part of
// screen_rect, since ExportPicture repaints nothing else.
PixelRect FitPainter::AreaTouchedBy(const PixelRect& screen_rect) const {
  if (screen_rect.empty() || layout_.picture.empty()) return {};
  const auto touched = [&](const std::vector<Sample>& samples, const FitAxis& axis, int begin,
                           int end, int extent) -> std::pair<int, int> {
    if (layout_.sampling == FitSampling::kMajority) {
      // The cells are in screen order: those that end after `begin` and start before `end`.
      const auto first = std::partition_point(samples.begin(), samples.end(),
                                              [&](const Sample& s) { return s.last <= begin; });
      const auto last = std::partition_point(first, samples.end(),
                                             [&](const Sample& s) { return s.first < end; });
      // At factor 1/2, screen columns 3 to 4 touch the cells [2, 4) and [4, 6), so area columns 1
      // and 2. Bar cells drop out by themselves: their ranges are empty at 0 before the picture
      // and at the screen's end after it.
      return {static_cast<int>(first - samples.begin()), static_cast<int>(last - samples.begin())};
    }
    const auto clip = [&](int64_t u) {
      return static_cast<int>(std::clamp<int64_t>(u, 0, extent));
    };
    // Rounding outward takes in pixels covered only in part. In the 9/4 example screen column 0
    // spans units 1920 to 1938, which gives 240 and, from 242.25, 243, so the blended column 242
    // is included.
    return {clip(FloorDiv(axis.EdgeAt(begin), axis.unit)),
            clip(CeilDiv(axis.EdgeAt(end), axis.unit))};
  };
  const auto [left, right] =
      touched(columns_, layout_.x, screen_rect.left, screen_rect.right, layout_.width_px);
  const auto [top, bottom] =
      touched(rows_, layout_.y, screen_rect.top, screen_rect.bottom, layout_.height_px);
  // A change in a part of the screen that is cropped away touches no area pixel.
  if (left >= right || top >= bottom) return {};
  return {left, top, right, bottom};
}

}  // namespace kaleidoscope
