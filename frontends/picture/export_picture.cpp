#include "frontends/picture/export_picture.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#include "frontends/picture/majority_vote.h"

namespace kaleidoscope {

namespace {

constexpr PixelRect kWholeScreen{0, 0, kScreenWidth_px, kScreenHeight_px};

// The first and one past the last pixel of a reduced picture `count` pixels long whose
// cells meet the screen's span [begin, end). Cell i covers [i * extent / count,
// (i + 1) * extent / count), both rounded down, so it meets the span when
// (i + 1) * extent >= (begin + 1) * count and i * extent < end * count: when
// i >= ceil((begin + 1) * count / extent) - 1 and i < ceil(end * count / extent).
int FirstCellMeeting(int begin, int count, int extent) {
  return ((begin + 1) * count + extent - 1) / extent - 1;
}
int EndOfCellsMeeting(int end, int count, int extent) {
  return (end * count + extent - 1) / extent;
}

// The rows a and b agree in the columns [begin, end).
bool SameSpan(const uint8_t* a, const uint8_t* b, int begin, int end) {
  return std::memcmp(a + begin, b + begin, static_cast<std::size_t>(end - begin)) == 0;
}

// Eight columns at a time: the differing bits of two words, the first column in memory
// order in the lowest byte on a little-endian machine, in the highest on a big-endian one.
uint64_t DifferingBits(const uint8_t* a, const uint8_t* b) {
  uint64_t word_a = 0;
  uint64_t word_b = 0;
  std::memcpy(&word_a, a, sizeof word_a);
  std::memcpy(&word_b, b, sizeof word_b);
  return word_a ^ word_b;
}
int FirstByteOf(uint64_t bits) {
  return (std::endian::native == std::endian::little ? std::countr_zero(bits)
                                                     : std::countl_zero(bits)) /
         8;
}
int LastByteOf(uint64_t bits) {
  return 7 - (std::endian::native == std::endian::little ? std::countl_zero(bits)
                                                         : std::countr_zero(bits)) /
                 8;
}

// The first column in [begin, end) where the rows differ; end if none does.
int FirstDifference(const uint8_t* a, const uint8_t* b, int begin, int end) {
  int x = begin;
  for (; x + 8 <= end; x += 8) {
    if (const uint64_t bits = DifferingBits(a + x, b + x)) return x + FirstByteOf(bits);
  }
  for (; x < end; ++x) {
    if (a[x] != b[x]) return x;
  }
  return end;
}

// One past the last column in [begin, end) where the rows differ; begin if none does.
int EndOfDifferences(const uint8_t* a, const uint8_t* b, int begin, int end) {
  int x = end;
  for (; x - 8 >= begin; x -= 8) {
    if (const uint64_t bits = DifferingBits(a + x - 8, b + x - 8))
      return x - 8 + LastByteOf(bits) + 1;
  }
  for (; x > begin; --x) {
    if (a[x - 1] != b[x - 1]) return x;
  }
  return begin;
}

}  // namespace

PixelRect DifferingRect(const Screen& a, const Screen& b, const PixelRect& within) {
  const uint8_t* pa = a.attributes().data();
  const uint8_t* pb = b.attributes().data();
  const auto row_a = [&](int y) { return pa + static_cast<std::ptrdiff_t>(y) * kScreenWidth_px; };
  const auto row_b = [&](int y) { return pb + static_cast<std::ptrdiff_t>(y) * kScreenWidth_px; };
  // The first differing row from the top gives the rectangle's top and a first span,
  // the first from the bottom its bottom; a row between them can only widen the span,
  // so only its columns outside the span are compared. Across the whole width the rows
  // lie one after another, so several are compared at once, with fewer calls, before
  // the one that differs is sought row by row.
  const bool whole_rows = within.left == 0 && within.right == kScreenWidth_px;
  constexpr int kRowsAtOnce = 8;
  const auto same_rows = [&](int y) {
    return std::memcmp(row_a(y), row_b(y), std::size_t{kRowsAtOnce} * kScreenWidth_px) == 0;
  };
  int top = within.top;
  while (whole_rows && top + kRowsAtOnce <= within.bottom && same_rows(top)) top += kRowsAtOnce;
  while (top < within.bottom && SameSpan(row_a(top), row_b(top), within.left, within.right)) ++top;
  if (top == within.bottom) return {};
  PixelRect rect{FirstDifference(row_a(top), row_b(top), within.left, within.right), top,
                 EndOfDifferences(row_a(top), row_b(top), within.left, within.right), top + 1};
  int bottom = within.bottom - 1;
  while (whole_rows && bottom - kRowsAtOnce >= top && same_rows(bottom - kRowsAtOnce + 1)) {
    bottom -= kRowsAtOnce;
  }
  while (bottom > top && SameSpan(row_a(bottom), row_b(bottom), within.left, within.right)) {
    --bottom;
  }
  rect.bottom = bottom + 1;
  const auto widen_right = [&](int y) {
    if (rect.right < within.right && !SameSpan(row_a(y), row_b(y), rect.right, within.right)) {
      rect.right = EndOfDifferences(row_a(y), row_b(y), rect.right, within.right);
    }
  };
  if (whole_rows) {
    // Outside the span, the right part of a row and the left part of the next lie
    // together in memory: one comparison for both where neither differs. (The top row
    // differs nowhere outside its span.)
    for (int y = top + 1; y <= bottom; ++y) {
      const std::size_t from =
          static_cast<std::size_t>(y - 1) * kScreenWidth_px + static_cast<std::size_t>(rect.right);
      const std::size_t to =
          static_cast<std::size_t>(y) * kScreenWidth_px + static_cast<std::size_t>(rect.left);
      if (std::memcmp(pa + from, pb + from, to - from) == 0) continue;
      widen_right(y - 1);
      if (rect.left > 0 && !SameSpan(row_a(y), row_b(y), 0, rect.left)) {
        rect.left = FirstDifference(row_a(y), row_b(y), 0, rect.left);
      }
    }
    widen_right(bottom);
    return rect;
  }
  for (int y = top + 1; y <= bottom; ++y) {
    const uint8_t* ra = row_a(y);
    const uint8_t* rb = row_b(y);
    if (rect.left > within.left && !SameSpan(ra, rb, within.left, rect.left)) {
      rect.left = FirstDifference(ra, rb, within.left, rect.left);
    }
    widen_right(y);
  }
  return rect;
}

PixelRect DifferingRect(const Screen& a, const Screen& b) {
  return DifferingRect(a, b, kWholeScreen);
}

ExportPicture::ExportPicture(const ExportLayout& layout)
    : layout_(layout),
      pixels_(static_cast<std::size_t>(layout.width_px) *
              static_cast<std::size_t>(layout.height_px)),
      drawn_screen_(std::make_unique<Screen>()) {}

PixelRect ExportPicture::Update(const Screen& screen, const Palette& palette) {
  return Update(screen, palette, kWholeScreen);
}

PixelRect ExportPicture::Update(const Screen& screen, const Palette& palette,
                                const PixelRect& may_differ) {
  // The reduction counts colours, so a new palette can change every reduced pixel.
  const bool everything = !drawn_ || palette != drawn_palette_;
  const PixelRect screen_rect =
      everything ? kWholeScreen : DifferingRect(*drawn_screen_, screen, may_differ);
  if (screen_rect.empty()) return {};
  PixelRect exported;
  Draw(screen, palette, screen_rect, exported);
  for (int y = screen_rect.top; y < screen_rect.bottom; ++y) {
    const std::size_t offset = static_cast<std::size_t>(y) * kScreenWidth_px;
    std::memcpy(drawn_screen_->attributes().data() + offset, screen.attributes().data() + offset,
                kScreenWidth_px);
  }
  drawn_palette_ = palette;
  if (!drawn_) exported = {0, 0, layout_.width_px, layout_.height_px};
  drawn_ = true;
  return exported;
}

void ExportPicture::Draw(const Screen& screen, const Palette& palette, const PixelRect& screen_rect,
                         PixelRect& exported) {
  const std::size_t stride = static_cast<std::size_t>(layout_.width_px);
  uint8_t* out = pixels_.data();
  const uint8_t* in = screen.attributes().data();
  if (layout_.scale > 0) {
    // Each screen pixel becomes a scale x scale square: one exported row is built, then
    // copied to the rows below it.
    const int f = layout_.scale;
    exported = {layout_.left_px + screen_rect.left * f, layout_.top_px + screen_rect.top * f,
                layout_.left_px + screen_rect.right * f, layout_.top_px + screen_rect.bottom * f};
    const std::size_t row_bytes = static_cast<std::size_t>(exported.width());
    for (int y = screen_rect.top; y < screen_rect.bottom; ++y) {
      const uint8_t* source = in + static_cast<std::ptrdiff_t>(y) * kScreenWidth_px;
      const int first_row = exported.top + (y - screen_rect.top) * f;
      uint8_t* row = out + static_cast<std::size_t>(first_row) * stride +
                     static_cast<std::size_t>(exported.left);
      if (f == 1) {
        std::memcpy(row, source + screen_rect.left, row_bytes);
        continue;
      }
      uint8_t* pixel = row;
      for (int x = screen_rect.left; x < screen_rect.right; ++x) {
        std::memset(pixel, source[x], static_cast<std::size_t>(f));
        pixel += f;
      }
      for (int copy = 1; copy < f; ++copy) std::memcpy(row + copy * stride, row, row_bytes);
    }
    return;
  }
  const int width = layout_.picture_width_px;
  const int height = layout_.picture_height_px;
  const int i_begin = FirstCellMeeting(screen_rect.left, width, kScreenWidth_px);
  const int i_end = EndOfCellsMeeting(screen_rect.right, width, kScreenWidth_px);
  const int j_begin = FirstCellMeeting(screen_rect.top, height, kScreenHeight_px);
  const int j_end = EndOfCellsMeeting(screen_rect.bottom, height, kScreenHeight_px);
  const MajorityVote vote(palette);
  for (int j = j_begin; j < j_end; ++j) {
    uint8_t* row = out + static_cast<std::size_t>(layout_.top_px + j) * stride +
                   static_cast<std::size_t>(layout_.left_px);
    for (int i = i_begin; i < i_end; ++i) row[i] = vote.WinnerOfCell(screen, i, j, width, height);
  }
  exported = {layout_.left_px + i_begin, layout_.top_px + j_begin, layout_.left_px + i_end,
              layout_.top_px + j_end};
}

}  // namespace kaleidoscope
