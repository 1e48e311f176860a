#include "pattern/tile_footprint.h"

#include <algorithm>
#include <bit>
#include <cstring>

// The 64-byte masked copy wants its vectors' stack slots aligned to 64 bytes.
// The Windows ABI aligns the stack to 16 only and GCC does not realign it
// there (a spilled vector would fault), so Windows takes the 16-byte blocks.
#if defined(__x86_64__) && !defined(_WIN32)
#define KALEIDOSCOPE_MASKED_COPY 1
#include <immintrin.h>
#endif

#include "pattern/turtle.h"
#include "platform/graphics/line.h"
#include "platform/graphics/line_walk.h"

namespace kaleidoscope {

namespace {

// The canvas pixel of the centre.
constexpr int kHomeX = kScreenWidth_px / 2;
constexpr int kHomeY = kScreenHeight_px / 2;
constexpr int kRightmost = kScreenWidth_px - 1;
constexpr int kBottommost = kScreenHeight_px - 1;
// Attributes are 0 to 15, so a byte with its top bit set was never drawn.
constexpr uint8_t kUnwritten = 0xFF;
constexpr uint8_t kToggled = 1;
constexpr uint8_t kSpot = 2;

constexpr PixelBox kScreenBox{0, kRightmost, 0, kBottommost};

bool Inside(const PixelBox& box, const PixelBox& area) {
  return box.left >= area.left && box.right <= area.right && box.top >= area.top &&
         box.bottom <= area.bottom;
}

// False when either is empty.
bool Meet(const PixelBox& a, const PixelBox& b) {
  return !a.empty() && !b.empty() && a.left <= b.right && b.left <= a.right && a.top <= b.bottom &&
         b.top <= a.bottom;
}

PixelBox Shifted(const PixelBox& box, int dx, int dy) {
  return {box.left + dx, box.right + dx, box.top + dy, box.bottom + dy};
}

int Offset(int x, int y) { return y * kScreenWidth_px + x; }

// Cells of 4 x 4 pixels, for telling quickly whether a box may hold a spot.
constexpr int kSumShift = 2;

// Sixteen pixels at a time, with the compilers' vector types, which become
// SSE2 on x86-64 and the 128-bit vectors of WebAssembly in the browser build.
using Pixels = int8_t __attribute__((vector_size(16)));
constexpr int kVectorPixels = sizeof(Pixels);

// The sixteen bytes at `at`.
Pixels LoadPixels(const uint8_t* at) {
  Pixels loaded;
  std::memcpy(&loaded, at, kVectorPixels);
  return loaded;
}

// Stores at `target` the sixteen bytes of `source` where they are drawn and
// of `old` elsewhere: each byte's top bit spread into a mask of its own.
// Copying a byte twice gives what copying it once does, so blocks may overlap.
void CopyDrawnBlock(uint8_t* target, const uint8_t* source, Pixels old) {
  const Pixels drawn = LoadPixels(source);
  // Signed, an unwritten byte is negative: the shift fills it with its top bit.
  const Pixels keep = drawn >> 7;
  const Pixels result = (old & keep) | (drawn & ~keep);
  std::memcpy(target, &result, kVectorPixels);
}

#ifdef KALEIDOSCOPE_MASKED_COPY
// Copies the drawn bytes of canvas rows top to bottom, from row_first[row] to
// row_last[row], to the screen `shift` away, within the screen's columns, 64
// at a time under a mask of the drawn ones: the store leaves the others as
// they are, so the screen is never read, and the mask of a row's last bytes
// stops loads and stores alike at the row's end. Only where the processor has
// these instructions.
[[gnu::target("avx512bw")]] void CopyDrawnMasked(uint8_t* screen, const uint8_t* canvas, int top,
                                                 int bottom, int shift_x, int shift_y,
                                                 const int16_t* row_first,
                                                 const int16_t* row_last) {
  for (int row = top; row <= bottom; ++row) {
    const int left = std::max(row_first[row] + shift_x, 0);
    const int count = std::min(row_last[row] + shift_x, kRightmost) - left + 1;
    uint8_t* const target = screen + Offset(left, row + shift_y);
    const uint8_t* const source = canvas + Offset(left - shift_x, row);
    for (int x = 0; x < count; x += 64) {
      const int rest = count - x;
      const __mmask64 within = rest >= 64 ? ~__mmask64{0} : (__mmask64{1} << rest) - 1;
      const __m512i drawn = _mm512_maskz_loadu_epi8(within, source + x);
      // Unwritten bytes have their top bit set.
      _mm512_mask_storeu_epi8(target + x, within & ~_mm512_movepi8_mask(drawn), drawn);
    }
  }
}

bool HasMaskedBytes() {
  static const bool has = __builtin_cpu_supports("avx512bw");
  return has;
}
#endif

// Eight line boxes at a time.
using Shorts = int16_t __attribute__((vector_size(16)));
constexpr std::size_t kVectorBoxes = sizeof(Shorts) / sizeof(int16_t);

Shorts LoadShorts(const int16_t* at) {
  Shorts loaded;
  std::memcpy(&loaded, at, sizeof loaded);
  return loaded;
}

Shorts Splat(int value) {
  const auto v = static_cast<int16_t>(value);
  return Shorts{v, v, v, v, v, v, v, v};
}

bool AnySet(Shorts mask) {
  uint64_t halves[2];
  std::memcpy(halves, &mask, sizeof halves);
  return (halves[0] | halves[1]) != 0;
}

// One bit per set lane of a mask, lane 0 lowest.
unsigned LaneBits(Shorts mask) {
  // Each lane's low bit, moved to its place and added up across the lanes.
  const Shorts places{1, 2, 4, 8, 16, 32, 64, 128};
  const Shorts bits = mask & places;
  unsigned sum = 0;
  for (std::size_t lane = 0; lane < kVectorBoxes; ++lane) sum |= static_cast<uint16_t>(bits[lane]);
  return sum;
}

// Calls visit(line) in order for every line from 0 to `count` - 1 whose box
// passes `test`, which takes eight boxes' left, right, top and bottom sides and
// gives a lane of ones for each that passes. The boxes of eight lines at a
// time are read only where the box around them passes, so `test` must pass a
// box that holds one that passes. Beyond `count` the boxes pass no test.
template <typename Lines, typename Blocks, typename Test, typename Visit>
void ForLinesWhoseBox(const Lines& lines, const Blocks& blocks, std::size_t count, Test&& test,
                      Visit&& visit) {
  const auto passing = [&test](const auto& boxes, std::size_t first) {
    const Shorts passes =
        test(LoadShorts(boxes.left.data() + first), LoadShorts(boxes.right.data() + first),
             LoadShorts(boxes.top.data() + first), LoadShorts(boxes.bottom.data() + first));
    return AnySet(passes) ? LaneBits(passes) : 0u;
  };
  const std::size_t block_count = (count + kVectorBoxes - 1) / kVectorBoxes;
  for (std::size_t first_block = 0; first_block < block_count; first_block += kVectorBoxes) {
    for (unsigned block_lanes = passing(blocks, first_block); block_lanes != 0;
         block_lanes &= block_lanes - 1) {
      const std::size_t first =
          (first_block + static_cast<std::size_t>(std::countr_zero(block_lanes))) * kVectorBoxes;
      for (unsigned lanes = passing(lines, first); lanes != 0; lanes &= lanes - 1) {
        visit(first + static_cast<std::size_t>(std::countr_zero(lanes)));
      }
    }
  }
}

}  // namespace

void TileFootprint::BeginRecording() {
  // The canvas holds one footprint at a time: the last one's rows are cleared,
  // or all of it when a recording may have drawn beyond them.
  uint8_t* const canvas = canvas_.attributes().data();
  for (std::size_t row = 0; row < kScreenHeight_px; ++row) {
    const int first = row_first_[row], last = row_last_[row];
    if (canvas_clear_ && first <= last) {
      std::memset(canvas + Offset(first, static_cast<int>(row)), kUnwritten,
                  static_cast<std::size_t>(last - first + 1));
    }
    row_first_[row] = 1;
    row_last_[row] = 0;
  }
  if (!canvas_clear_) canvas_.Fill(kUnwritten);
  canvas_clear_ = false;
  canvas_.Set(kHomeX, kHomeY, 0);
  texts_.Clear();
  recording_.Clear();
  crossing_set_count_ = 0;
  crossing_count_ = 0;
  patch_count_ = 0;
  patch_spot_count_ = 0;
  pen_ = Pen{.x = kHomeX,
             .y = kHomeY,
             .fx = kPenFractionCentre,
             .fy = kPenFractionCentre,
             .turn = TurnAngle::FromDegrees(360),
             .colour = 0};
}

std::size_t TileFootprint::AddText(std::string_view text) {
  const std::size_t number = texts_.texts();
  CompileTurtle(text, texts_);
  return number;
}

void TileFootprint::Record(std::size_t first_text, std::size_t end_text) {
  if (!recording_.usable()) return;
  if (!texts_.usable() || end_text > texts_.texts()) return recording_.MarkUnusable();
  RecordTurtleProgram(pen_, canvas_, texts_, first_text, end_text, recording_);
}

void TileFootprint::Skip(std::size_t first_text, std::size_t end_text) {
  if (!recording_.usable()) return;
  if (!texts_.usable() || end_text > texts_.texts()) return recording_.MarkUnusable();
  MoveTurtleProgram(pen_, texts_, first_text, end_text, recording_);
}

bool TileFootprint::EndRecording() {
  if (!recording_.usable()) return false;
  // The lines' boxes side by side, for reading many at once, and the box of
  // the whole drawing.
  const std::size_t lines = recording_.size();
  int left = kHomeX, right = kHomeX, top = kHomeY, bottom = kHomeY;
  for (std::size_t line = 0; line < lines; ++line) {
    const RecordedLine& l = recording_.line(line);
    const int16_t line_left = std::min(l.from_x, l.to_x), line_right = std::max(l.from_x, l.to_x);
    const int16_t line_top = std::min(l.from_y, l.to_y), line_bottom = std::max(l.from_y, l.to_y);
    boxes_.left[line] = line_left;
    boxes_.right[line] = line_right;
    boxes_.top[line] = line_top;
    boxes_.bottom[line] = line_bottom;
    left = std::min(left, int{line_left});
    right = std::max(right, int{line_right});
    top = std::min(top, int{line_top});
    bottom = std::max(bottom, int{line_bottom});
  }
  const std::size_t blocks = (lines + kVectorBoxes - 1) / kVectorBoxes;
  for (std::size_t line = lines; line < blocks * kVectorBoxes; ++line) {
    boxes_.left[line] = boxes_.top[line] = INT16_MAX;
    boxes_.right[line] = boxes_.bottom[line] = INT16_MIN;
  }
  for (std::size_t block = 0; block < blocks + kVectorBoxes; ++block) {
    int16_t block_left = INT16_MAX, block_right = INT16_MIN;
    int16_t block_top = INT16_MAX, block_bottom = INT16_MIN;
    for (std::size_t line = block * kVectorBoxes;
         block < blocks && line < (block + 1) * kVectorBoxes; ++line) {
      block_left = std::min(block_left, boxes_.left[line]);
      block_right = std::max(block_right, boxes_.right[line]);
      block_top = std::min(block_top, boxes_.top[line]);
      block_bottom = std::max(block_bottom, boxes_.bottom[line]);
    }
    block_boxes_.left[block] = block_left;
    block_boxes_.right[block] = block_right;
    block_boxes_.top[block] = block_top;
    block_boxes_.bottom[block] = block_bottom;
  }
  drawn_box_ = {left, right, top, bottom};
  // Beyond the canvas the lines were clipped, and the canvas is no footprint.
  if (!Inside(drawn_box_, kScreenBox)) return false;
  FindRowExtents();
  canvas_clear_ = true;
  return true;
}

void TileFootprint::FindRowExtents() {
  const uint8_t* const canvas = canvas_.attributes().data();
  for (int row = drawn_box_.top; row <= drawn_box_.bottom; ++row) {
    const uint8_t* const pixels = canvas + Offset(0, row);
    int first = drawn_box_.left;
    int last = drawn_box_.right;
    // Eight unwritten pixels at a time while they last, then one at a time.
    constexpr uint64_t kAllUnwritten = 0x0101010101010101u * kUnwritten;
    constexpr int kWord = sizeof(uint64_t);
    const auto unwritten_word = [pixels](int x) {
      uint64_t word;
      std::memcpy(&word, pixels + x, sizeof word);
      return word == kAllUnwritten;
    };
    while (last - first + 1 >= kWord && unwritten_word(first)) first += kWord;
    while (first <= last && pixels[first] == kUnwritten) ++first;
    while (last - first + 1 >= kWord && unwritten_word(last - kWord + 1)) last -= kWord;
    while (last >= first && pixels[last] == kUnwritten) --last;
    row_first_[static_cast<std::size_t>(row)] = static_cast<int16_t>(first);
    row_last_[static_cast<std::size_t>(row)] = static_cast<int16_t>(last);
  }
}

void TileFootprint::CopyRows(Screen& screen, Shift shift) const {
  const uint8_t* const canvas = canvas_.attributes().data();
  uint8_t* const pixels = screen.attributes().data();
  const int top = std::max(drawn_box_.top, -shift.y);
  const int bottom = std::min(drawn_box_.bottom, kBottommost - shift.y);
  // Where a row's screen pixels and canvas pixels both lie, in screen
  // columns. Beyond a row's first and last drawn pixel the canvas is
  // unwritten, so a block may reach past them within this span.
  const int span_left = std::max(0, shift.x);
  const int span_right = std::min(kRightmost, kRightmost + shift.x);
  const bool blocks_fit = span_right - span_left + 1 >= kVectorPixels;
#ifdef KALEIDOSCOPE_MASKED_COPY
  if (HasMaskedBytes()) {
    return CopyDrawnMasked(pixels, canvas, top, bottom, shift.x, shift.y, row_first_.data(),
                           row_last_.data());
  }
#endif
  for (int row = top; row <= bottom; ++row) {
    const int left = std::max(row_first_[static_cast<std::size_t>(row)] + shift.x, 0);
    const int right = std::min(row_last_[static_cast<std::size_t>(row)] + shift.x, kRightmost);
    if (left > right) continue;
    uint8_t* const target = pixels + Offset(0, row + shift.y);
    const uint8_t* const source = canvas + Offset(0, row);
    if (!blocks_fit) {
      for (int x = left; x <= right; ++x) {
        if (source[x - shift.x] != kUnwritten) target[x] = source[x - shift.x];
      }
      continue;
    }
    // Whole blocks from the left, and the last one ending at the right,
    // overlapping the one before; a short row's one block starts early enough
    // to end within the span.
    const int last_block = std::max(right - kVectorPixels + 1, span_left);
    int x = std::min(left, last_block);
    // The last block's pixels as they were before the row, read before the
    // stores it overlaps, so that the read waits for none of them: where it
    // overlaps, it stores what the block before stored.
    const Pixels last_old = LoadPixels(target + last_block);
    for (; x < last_block; x += kVectorPixels) {
      CopyDrawnBlock(target + x, source + x - shift.x, LoadPixels(target + x));
    }
    CopyDrawnBlock(target + last_block, source + last_block - shift.x, last_old);
  }
}

void TileFootprint::RedrawAll(Screen& screen, Shift shift) const {
  for (std::size_t line = 0; line < recording_.size(); ++line) {
    const RecordedLine& l = recording_.line(line);
    DrawLine(screen, l.from_x + shift.x, l.from_y + shift.y, l.to_x + shift.x, l.to_y + shift.y,
             recording_.colour(line));
  }
}

TileFootprint::EdgePatch* TileFootprint::Patch(const Edge& edge, bool patched) {
  EdgePatch* patch = nullptr;
  for (std::size_t i = 0; i < patch_count_; ++i) {
    if (patches_[i].edge == edge) patch = &patches_[i];
  }
  if (patch == nullptr) {
    const Crossings* const crossings = CrossingsOf(edge);
    if (crossings == nullptr || patch_count_ == patches_.size()) return nullptr;
    patch = &patches_[patch_count_++];
    *patch = EdgePatch{.edge = edge,
                       .crossings = static_cast<std::size_t>(crossings - crossing_sets_.data())};
  }
  if (patched && !patch->patched && patch->fits) WorkOutPatch(*patch);
  return patch->fits ? patch : nullptr;
}

const TileFootprint::Crossings* TileFootprint::CrossingsOf(const Edge& edge) {
  // A line crosses the edge when its box reaches from the screen's side of it
  // past it; rows and columns are left out, as they keep their pixels. The
  // pixels beyond a left or top edge come before the boundary, those beyond a
  // right or bottom edge after it.
  const bool vertical = edge.side == kLeft || edge.side == kRight;
  const int boundary = edge.side == kLeft || edge.side == kTop ? edge.at : edge.at + 1;
  for (std::size_t i = 0; i < crossing_set_count_; ++i) {
    const Crossings& set = crossing_sets_[i];
    if (set.vertical == vertical && set.boundary == boundary) return set.fits ? &set : nullptr;
  }
  if (crossing_set_count_ == crossing_sets_.size()) return nullptr;
  Crossings& set = crossing_sets_[crossing_set_count_++];
  set = Crossings{
      .vertical = vertical, .boundary = boundary, .first = static_cast<uint32_t>(crossing_count_)};
  // Both ends of a box's side that reaches across the boundary differ, so a
  // slanted one is a box with both sides longer than a pixel.
  const Shorts before = Splat(boundary - 1);
  const Shorts after = Splat(boundary);
  const auto crosses = [&](Shorts left, Shorts right, Shorts top, Shorts bottom) {
    return vertical ? (left <= before) & (right >= after) & (top != bottom)
                    : (top <= before) & (bottom >= after) & (left != right);
  };
  const auto add = [&](std::size_t line) {
    if (crossing_count_ == crossings_.size()) {
      set.fits = false;
      return;
    }
    crossings_[crossing_count_++] = static_cast<uint16_t>(line);
  };
  ForLinesWhoseBox(boxes_, block_boxes_, recording_.size(), crosses, add);
  set.end = static_cast<uint32_t>(crossing_count_);
  return set.fits ? &set : nullptr;
}

void TileFootprint::WorkOutPatch(EdgePatch& patch) {
  // A place where only this edge clips: the edge at the screen's own.
  Shift alone;
  switch (patch.edge.side) {
    case kLeft:
      alone.x = -patch.edge.at;
      break;
    case kRight:
      alone.x = kRightmost - patch.edge.at;
      break;
    case kTop:
      alone.y = -patch.edge.at;
      break;
    case kBottom:
      alone.y = kBottommost - patch.edge.at;
      break;
  }
  patch.patched = true;
  bool fits = true;
  const Crossings& crossings = crossing_sets_[patch.crossings];
  walk_pixel_count_ = 0;
  walks_fit_ = true;
  for (uint32_t i = crossings.first; i < crossings.end; ++i) {
    fits = AddSpots(crossings_[i], alone, {}, false, &walk_ends_[i - crossings.first]) && fits;
  }
  patch.first_spot = static_cast<uint32_t>(patch_spot_count_);
  if (!fits || spot_count_ > patch_spots_.size() - patch_spot_count_) {
    patch.fits = false;
    ClearSpots();
    return;
  }
  uint8_t* const redrawn = redrawn_.attributes().data();
  for (std::size_t spot = 0; spot < spot_count_; ++spot) redrawn[spots_[spot]] = kUnwritten;
  if (spot_count_ > 0) RedrawThroughSpots(alone, walks_fit_ ? &crossings : nullptr);
  for (std::size_t spot = 0; spot < spot_count_; ++spot) {
    const int offset = static_cast<int>(spots_[spot]);
    patch_spots_[patch_spot_count_] = static_cast<uint32_t>(offset - Offset(alone.x, alone.y));
    patch_colours_[patch_spot_count_++] = redrawn[offset];
  }
  patch.end_spot = static_cast<uint32_t>(patch_spot_count_);
  ClearSpots();
}

bool TileFootprint::AddSpots(std::size_t line, Shift at, Shift base, bool base_clips,
                             uint32_t* walk_end) {
  const RecordedLine& l = recording_.line(line);
  // The pixels of both walks on the screen, as offsets: the line clipped at
  // `at` (straight into walk_pixels_ when kept), and the line clipped at
  // `base` (or not at all) and moved over to `at`. Each walk is one pixel per
  // column or row of the screen at most.
  constexpr std::size_t kMostPixels = kScreenWidth_px + 1;
  std::array<uint32_t, 2 * kMostPixels> walked;
  const bool keep = walk_end != nullptr && walk_pixels_.size() - walk_pixel_count_ >= kMostPixels;
  if (walk_end != nullptr && !keep) walks_fit_ = false;
  uint32_t* const clipped = keep ? walk_pixels_.data() + walk_pixel_count_ : walked.data();
  std::size_t clipped_count = 0;
  int x1 = l.from_x + at.x, y1 = l.from_y + at.y, x2 = l.to_x + at.x, y2 = l.to_y + at.y;
  if (ClipLine(x1, y1, x2, y2)) {
    line_walk::WalkLine(x1, y1, x2, y2, 0, [&](int offset) {
      clipped[clipped_count++] = static_cast<uint32_t>(offset);
    });
  }
  if (keep) walk_pixel_count_ += clipped_count;
  if (walk_end != nullptr) *walk_end = static_cast<uint32_t>(walk_pixel_count_);
  uint32_t* const moved = keep ? walked.data() : walked.data() + clipped_count;
  std::size_t moved_count = 0;
  x1 = l.from_x + base.x, y1 = l.from_y + base.y, x2 = l.to_x + base.x, y2 = l.to_y + base.y;
  if (!base_clips || ClipLine(x1, y1, x2, y2)) {
    const int dx = at.x - base.x;
    const int dy = at.y - base.y;
    line_walk::WalkLinePoints(x1 + dx, y1 + dy, x2 + dx, y2 + dy, [&](int x, int y) {
      moved[moved_count] = static_cast<uint32_t>(Offset(x, y));
      moved_count += Screen::Contains(x, y) ? 1 : 0;
    });
  }
  // A pixel in both walks toggles its mark twice; the rest are spots.
  for (std::size_t i = 0; i < clipped_count; ++i) marks_[clipped[i]] ^= kToggled;
  for (std::size_t i = 0; i < moved_count; ++i) marks_[moved[i]] ^= kToggled;
  bool fits = true;
  const auto add_spots = [&](const uint32_t* pixels, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
      const uint32_t offset = pixels[i];
      uint8_t& mark = marks_[offset];
      if ((mark & kToggled) == 0) continue;
      mark = static_cast<uint8_t>(mark & ~kToggled);
      if ((mark & kSpot) != 0) continue;
      if (spot_count_ == spots_.size()) {
        fits = false;
        continue;
      }
      mark |= kSpot;
      spots_[spot_count_++] = offset;
      const int x = static_cast<int>(offset % kScreenWidth_px);
      const int y = static_cast<int>(offset / kScreenWidth_px);
      spots_box_ = Union(spots_box_, {x, x, y, y});
    }
  };
  add_spots(clipped, clipped_count);
  add_spots(moved, moved_count);
  return fits;
}

void TileFootprint::RedrawThroughSpots(Shift at, const Crossings* walked) {
  // A line is drawn again when a cell of its box holds a spot, which takes
  // some lines more, which draw nothing on the spots. Boxes are compared on the
  // canvas, where the recording has them, first with the box of all spots.
  const PixelBox spots = Shifted(spots_box_, -at.x, -at.y);
  const Shorts spots_left = Splat(spots.left), spots_right = Splat(spots.right);
  const Shorts spots_top = Splat(spots.top), spots_bottom = Splat(spots.bottom);
  const auto meets_spots = [&](Shorts left, Shorts right, Shorts top, Shorts bottom) {
    return (right >= spots_left) & (left <= spots_right) & (bottom >= spots_top) &
           (top <= spots_bottom);
  };
  // The spots counted over every rectangle of cells from the first cell of
  // the spots' box, after a row and a column of zeros: any box's count is then
  // four reads, however many cells it covers.
  const int cell_left = spots_box_.left >> kSumShift, cell_top = spots_box_.top >> kSumShift;
  const int columns = (spots_box_.right >> kSumShift) - cell_left + 1;
  const int rows = (spots_box_.bottom >> kSumShift) - cell_top + 1;
  const int stride = columns + 1;
  uint16_t* const sums = spot_sums_.data();
  std::fill_n(sums, (rows + 1) * stride, uint16_t{0});
  for (std::size_t spot = 0; spot < spot_count_; ++spot) {
    const int x = static_cast<int>(spots_[spot] % kScreenWidth_px) >> kSumShift;
    const int y = static_cast<int>(spots_[spot] / kScreenWidth_px) >> kSumShift;
    ++sums[(y - cell_top + 1) * stride + x - cell_left + 1];
  }
  for (int row = 1; row <= rows; ++row) {
    uint16_t* const sum = sums + row * stride;
    int in_row = 0;
    for (int column = 1; column <= columns; ++column) {
      in_row += sum[column];
      sum[column] = static_cast<uint16_t>(sum[column - stride] + in_row);
    }
  }
  const auto holds_spot = [&](const PixelBox& box) {
    const int left = std::max(box.left, spots_box_.left) >> kSumShift;
    const int right = std::min(box.right, spots_box_.right) >> kSumShift;
    const int top = std::max(box.top, spots_box_.top) >> kSumShift;
    const int bottom = std::min(box.bottom, spots_box_.bottom) >> kSumShift;
    if (left > right || top > bottom) return false;
    const uint16_t* const first = sums + (top - cell_top) * stride;
    const uint16_t* const end = sums + (bottom - cell_top + 1) * stride;
    const int from = left - cell_left, to = right - cell_left + 1;
    return end[to] - end[from] - first[to] + first[from] > 0;
  };
  uint8_t* const redrawn = redrawn_.attributes().data();
  std::size_t next_crossing = walked != nullptr ? walked->first : 0;
  const auto draw_if_through_spots = [&](std::size_t line) {
    const PixelBox box{boxes_.left[line] + at.x, boxes_.right[line] + at.x, boxes_.top[line] + at.y,
                       boxes_.bottom[line] + at.y};
    if (!holds_spot(box)) return;
    if (walked != nullptr) {
      // A crossing's pixels as AddSpots walked them, clipped as here.
      while (next_crossing < walked->end && crossings_[next_crossing] < line) ++next_crossing;
      if (next_crossing < walked->end && crossings_[next_crossing] == line) {
        const std::size_t k = next_crossing - walked->first;
        const uint8_t colour = recording_.colour(line);
        for (std::size_t pixel = k == 0 ? 0 : walk_ends_[k - 1]; pixel < walk_ends_[k]; ++pixel) {
          redrawn[walk_pixels_[pixel]] = colour;
        }
        return;
      }
    }
    const RecordedLine& l = recording_.line(line);
    DrawLine(redrawn_, l.from_x + at.x, l.from_y + at.y, l.to_x + at.x, l.to_y + at.y,
             recording_.colour(line));
  };
  ForLinesWhoseBox(boxes_, block_boxes_, recording_.size(), meets_spots, draw_if_through_spots);
}

void TileFootprint::ClearSpots() {
  for (std::size_t spot = 0; spot < spot_count_; ++spot) {
    marks_[spots_[spot]] = 0;
  }
  spot_count_ = 0;
  spots_box_ = {};
}

void TileFootprint::Place(Screen& screen, int cx, int cy) {
  const Shift shift{cx - kHomeX, cy - kHomeY};
  const PixelBox box = Shifted(drawn_box_, shift.x, shift.y);
  if (!Meet(box, kScreenBox)) return;
  if (Inside(box, kScreenBox)) {
    CopyRows(screen, shift);
    return;
  }
  // The edges the tile reaches past, as canvas columns and rows.
  std::array<Edge, 4> edges;
  std::size_t edge_count = 0;
  if (box.left < 0) edges[edge_count++] = {kLeft, -shift.x};
  if (box.right > kRightmost) edges[edge_count++] = {kRight, kRightmost - shift.x};
  if (box.top < 0) edges[edge_count++] = {kTop, -shift.y};
  if (box.bottom > kBottommost) edges[edge_count++] = {kBottom, kBottommost - shift.y};
  // The base: the edge with the most lines across it, patched.
  std::array<EdgePatch*, 4> patches{};
  std::size_t base = 0;
  for (std::size_t i = 0; i < edge_count; ++i) {
    patches[i] = Patch(edges[i], false);
    if (patches[i] == nullptr) return RedrawAll(screen, shift);
    const auto crossings = [&](std::size_t k) {
      const Crossings& set = crossing_sets_[patches[k]->crossings];
      return set.end - set.first;
    };
    if (crossings(i) > crossings(base)) base = i;
  }
  EdgePatch* const patch = Patch(edges[base], true);
  if (patch == nullptr) return RedrawAll(screen, shift);
  // The other edges' lines, as at the tile against as on the base.
  Shift alone;
  switch (patch->edge.side) {
    case kLeft:
    case kRight:
      alone.x = shift.x;
      break;
    case kTop:
    case kBottom:
      alone.y = shift.y;
      break;
  }
  bool fits = true;
  for (std::size_t i = 0; i < edge_count; ++i) {
    if (i == base) continue;
    const Crossings& set = crossing_sets_[patches[i]->crossings];
    for (uint32_t k = set.first; k < set.end; ++k) {
      fits = AddSpots(crossings_[k], shift, alone, true, nullptr) && fits;
    }
  }
  if (!fits) {
    ClearSpots();
    return RedrawAll(screen, shift);
  }
  uint8_t* const pixels = screen.attributes().data();
  if (spot_count_ > 0) {
    uint8_t* const redrawn = redrawn_.attributes().data();
    for (std::size_t spot = 0; spot < spot_count_; ++spot) {
      redrawn[spots_[spot]] = pixels[spots_[spot]];
    }
    RedrawThroughSpots(shift, nullptr);
  }
  // The patch's pixels that no line sets keep what the screen had.
  const int patch_shift = Offset(shift.x, shift.y);
  const auto on_screen = [shift](uint32_t canvas_offset) {
    const int x = static_cast<int>(canvas_offset % kScreenWidth_px) + shift.x;
    const int y = static_cast<int>(canvas_offset / kScreenWidth_px) + shift.y;
    return Screen::Contains(x, y);
  };
  for (uint32_t i = patch->first_spot; i < patch->end_spot; ++i) {
    if (patch_colours_[i] == kUnwritten && on_screen(patch_spots_[i])) {
      kept_[i] = pixels[static_cast<int>(patch_spots_[i]) + patch_shift];
    }
  }
  CopyRows(screen, shift);
  for (uint32_t i = patch->first_spot; i < patch->end_spot; ++i) {
    if (!on_screen(patch_spots_[i])) continue;
    const uint8_t colour = patch_colours_[i];
    pixels[static_cast<int>(patch_spots_[i]) + patch_shift] =
        colour == kUnwritten ? kept_[i] : colour;
  }
  if (spot_count_ > 0) {
    const uint8_t* const redrawn = redrawn_.attributes().data();
    for (std::size_t spot = 0; spot < spot_count_; ++spot) {
      pixels[spots_[spot]] = redrawn[spots_[spot]];
    }
    ClearSpots();
  }
}

Pen TileFootprint::PenAfter(int cx, int cy) const {
  Pen pen = pen_;
  pen.x = static_cast<int16_t>(pen.x - kHomeX + cx);
  pen.y = static_cast<int16_t>(pen.y - kHomeY + cy);
  return pen;
}

}  // namespace kaleidoscope
