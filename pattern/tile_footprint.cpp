#include "pattern/tile_footprint.h"

#include <algorithm>
#include <bit>
#include <cstring>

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

PixelBox OnScreenPart(const PixelBox& box) {
  return {std::max(box.left, 0), std::min(box.right, kRightmost), std::max(box.top, 0),
          std::min(box.bottom, kBottommost)};
}

int Offset(int x, int y) { return y * kScreenWidth_px + x; }

// Cells of 8 x 8 pixels, for telling quickly whether a large box holds a spot.
constexpr int kCellShift = 3;
constexpr int kCellColumns = kScreenWidth_px >> kCellShift;

std::size_t CellOf(int x, int y) {
  return static_cast<std::size_t>((y >> kCellShift) * kCellColumns + (x >> kCellShift));
}

// Sixteen pixels at a time, with the compilers' vector types, which become
// SSE2 on x86-64 and the 128-bit vectors of WebAssembly in the browser build.
using Pixels = int8_t __attribute__((vector_size(16)));
constexpr int kVectorPixels = sizeof(Pixels);

// Copies the sixteen drawn bytes of `source` over `target`, leaving the rest
// as they are: each byte's top bit spread into a mask of its own. Copying a
// byte twice gives what copying it once does, so blocks may overlap.
void CopyDrawnBlock(uint8_t* target, const uint8_t* source) {
  Pixels drawn;
  Pixels old;
  std::memcpy(&drawn, source, kVectorPixels);
  std::memcpy(&old, target, kVectorPixels);
  // Signed, an unwritten byte is negative: the shift fills it with its top bit.
  const Pixels keep = drawn >> 7;
  const Pixels result = (old & keep) | (drawn & ~keep);
  std::memcpy(target, &result, kVectorPixels);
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
  patch_count_ = 0;
  crossing_count_ = 0;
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

bool TileFootprint::EndRecording() {
  if (!recording_.usable()) return false;
  drawn_box_ = {kHomeX, kHomeX, kHomeY, kHomeY};
  std::size_t line = 0;
  for (std::size_t group = 0; group < recording_.groups(); ++group) {
    // Ends beyond any line's, so that a group without lines keeps an empty box.
    int left = kScreenWidth_px, right = -1, top = kScreenHeight_px, bottom = -1;
    bool slanted = false;
    for (const std::size_t end = recording_.group_end(group); line < end; ++line) {
      const RecordedLine& l = recording_.line(line);
      left = std::min({left, int{l.from_x}, int{l.to_x}});
      right = std::max({right, int{l.from_x}, int{l.to_x}});
      top = std::min({top, int{l.from_y}, int{l.to_y}});
      bottom = std::max({bottom, int{l.from_y}, int{l.to_y}});
      slanted |= l.from_x != l.to_x && l.from_y != l.to_y;
    }
    group_box_[group] = {left, right, top, bottom};
    group_slanted_[group] = slanted;
    drawn_box_ = Union(drawn_box_, group_box_[group]);
  }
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
    while (first <= last && pixels[first] == kUnwritten) ++first;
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
    for (; x < last_block; x += kVectorPixels) CopyDrawnBlock(target + x, source + x - shift.x);
    CopyDrawnBlock(target + last_block, source + last_block - shift.x);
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
    if (patch_count_ == patches_.size()) return nullptr;
    patch = &patches_[patch_count_++];
    *patch = EdgePatch{.edge = edge};
  }
  if (!patch->crossing_found) FindCrossings(*patch);
  if (patched && !patch->patched && patch->fits) WorkOutPatch(*patch);
  return patch->fits ? patch : nullptr;
}

namespace {

// Whether a box reaches from the screen's side of the edge at `at` past it.
template <int kSide>
bool Crosses(const PixelBox& box, int at) {
  if constexpr (kSide == 0) return box.left < at && box.right >= at;
  if constexpr (kSide == 1) return box.left <= at && box.right > at;
  if constexpr (kSide == 2) return box.top < at && box.bottom >= at;
  return box.top <= at && box.bottom > at;
}

}  // namespace

template <int kSide>
bool TileFootprint::FindCrossingsOf(int at) {
  for (std::size_t group = 0; group < recording_.groups(); ++group) {
    if (!group_slanted_[group] || !Crosses<kSide>(group_box_[group], at)) continue;
    for (std::size_t line = recording_.group_begin(group); line < recording_.group_end(group);
         ++line) {
      const RecordedLine& l = recording_.line(line);
      if (l.from_x == l.to_x || l.from_y == l.to_y ||
          !Crosses<kSide>(recording_.line_box(line), at)) {
        continue;
      }
      if (crossing_count_ == crossings_.size()) return false;
      crossings_[crossing_count_++] = static_cast<uint16_t>(line);
    }
  }
  return true;
}

void TileFootprint::FindCrossings(EdgePatch& patch) {
  // A line crosses the edge when its box reaches from the screen's side of it
  // past it; rows and columns are left out, as they keep their pixels.
  static_assert(kLeft == 0 && kRight == 1 && kTop == 2 && kBottom == 3);
  patch.crossing_found = true;
  patch.first_crossing = static_cast<uint32_t>(crossing_count_);
  bool fits = false;
  switch (patch.edge.side) {
    case kLeft:
      fits = FindCrossingsOf<kLeft>(patch.edge.at);
      break;
    case kRight:
      fits = FindCrossingsOf<kRight>(patch.edge.at);
      break;
    case kTop:
      fits = FindCrossingsOf<kTop>(patch.edge.at);
      break;
    case kBottom:
      fits = FindCrossingsOf<kBottom>(patch.edge.at);
      break;
  }
  patch.fits = fits;
  patch.end_crossing = static_cast<uint32_t>(crossing_count_);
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
  for (uint32_t i = patch.first_crossing; i < patch.end_crossing; ++i) {
    fits = AddSpots(crossings_[i], alone, {}, false) && fits;
  }
  patch.first_spot = static_cast<uint32_t>(patch_spot_count_);
  if (!fits || spot_count_ > patch_spots_.size() - patch_spot_count_) {
    patch.fits = false;
    ClearSpots();
    return;
  }
  uint8_t* const redrawn = redrawn_.attributes().data();
  for (std::size_t spot = 0; spot < spot_count_; ++spot) redrawn[spots_[spot]] = kUnwritten;
  if (spot_count_ > 0) RedrawThroughSpots(alone);
  for (std::size_t spot = 0; spot < spot_count_; ++spot) {
    const int offset = static_cast<int>(spots_[spot]);
    patch_spots_[patch_spot_count_] = static_cast<uint32_t>(offset - Offset(alone.x, alone.y));
    patch_colours_[patch_spot_count_++] = redrawn[offset];
  }
  patch.end_spot = static_cast<uint32_t>(patch_spot_count_);
  ClearSpots();
}

bool TileFootprint::AddSpots(std::size_t line, Shift at, Shift base, bool base_clips) {
  const RecordedLine& l = recording_.line(line);
  // The pixels of both walks on the screen, as offsets: the line clipped at
  // `at`, and the line clipped at `base` and moved over to `at`.
  std::array<std::size_t, kScreenWidth_px + 1> walked;
  std::size_t count = 0;
  int x1 = l.from_x + at.x, y1 = l.from_y + at.y, x2 = l.to_x + at.x, y2 = l.to_y + at.y;
  if (ClipLine(x1, y1, x2, y2)) {
    line_walk::WalkLine(x1, y1, x2, y2, 0,
                        [&](int offset) { walked[count++] = static_cast<std::size_t>(offset); });
  }
  x1 = l.from_x + base.x, y1 = l.from_y + base.y, x2 = l.to_x + base.x, y2 = l.to_y + base.y;
  if (!base_clips || ClipLine(x1, y1, x2, y2)) {
    const int dx = at.x - base.x;
    const int dy = at.y - base.y;
    line_walk::WalkLine(x1, y1, x2, y2, 0, [&](int offset) {
      const int x = offset % kScreenWidth_px + dx;
      const int y = offset / kScreenWidth_px + dy;
      if (Screen::Contains(x, y)) walked[count++] = static_cast<std::size_t>(Offset(x, y));
    });
  }
  // A pixel in both walks toggles its mark twice; the rest are spots.
  for (std::size_t i = 0; i < count; ++i) marks_[walked[i]] ^= kToggled;
  bool fits = true;
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t offset = walked[i];
    uint8_t& mark = marks_[offset];
    if ((mark & kToggled) == 0) continue;
    mark = static_cast<uint8_t>(mark & ~kToggled);
    if ((mark & kSpot) != 0) continue;
    if (spot_count_ == spots_.size()) {
      fits = false;
      continue;
    }
    mark |= kSpot;
    spots_[spot_count_++] = static_cast<uint32_t>(offset);
    const int x = static_cast<int>(offset % kScreenWidth_px);
    const int y = static_cast<int>(offset / kScreenWidth_px);
    spots_box_ = Union(spots_box_, {x, x, y, y});
    spot_cells_[CellOf(x, y)] = 1;
  }
  return fits;
}

void TileFootprint::RedrawThroughSpots(Shift at) {
  // A line is drawn again when a spot lies in its box: looked up pixel by pixel
  // in a small box, cell by cell in a large one. Boxes are compared on the
  // canvas, where the recording has them.
  constexpr int kLargestBoxByPixel = 64;
  const PixelBox spots = Shifted(spots_box_, -at.x, -at.y);
  const auto holds_spot = [this, at](const PixelBox& canvas_box) {
    const PixelBox part = OnScreenPart(Shifted(canvas_box, at.x, at.y));
    if ((part.right - part.left + 1) * (part.bottom - part.top + 1) > kLargestBoxByPixel) {
      for (int y = part.top >> kCellShift; y <= part.bottom >> kCellShift; ++y) {
        for (int x = part.left >> kCellShift; x <= part.right >> kCellShift; ++x) {
          if (spot_cells_[static_cast<std::size_t>(y * kCellColumns + x)] != 0) return true;
        }
      }
      return false;
    }
    for (int y = part.top; y <= part.bottom; ++y) {
      const uint8_t* const row = marks_.data() + Offset(0, y);
      for (int x = part.left; x <= part.right; ++x) {
        if ((row[x] & kSpot) != 0) return true;
      }
    }
    return false;
  };
  for (std::size_t group = 0; group < recording_.groups(); ++group) {
    const PixelBox& box = group_box_[group];
    if (box.left > spots.right || box.right < spots.left || box.top > spots.bottom ||
        box.bottom < spots.top) {
      continue;
    }
    for (std::size_t line = recording_.group_begin(group); line < recording_.group_end(group);
         ++line) {
      const PixelBox line_box = recording_.line_box(line);
      if (line_box.left > spots.right || line_box.right < spots.left ||
          line_box.top > spots.bottom || line_box.bottom < spots.top) {
        continue;
      }
      if (holds_spot(line_box)) lines_to_redraw_[line / 64] |= uint64_t{1} << (line % 64);
    }
  }
  for (std::size_t word = 0; word < kLineWords; ++word) {
    for (uint64_t bits = lines_to_redraw_[word]; bits != 0; bits &= bits - 1) {
      const std::size_t line = word * 64 + static_cast<std::size_t>(std::countr_zero(bits));
      const RecordedLine& l = recording_.line(line);
      DrawLine(redrawn_, l.from_x + at.x, l.from_y + at.y, l.to_x + at.x, l.to_y + at.y,
               recording_.colour(line));
    }
    lines_to_redraw_[word] = 0;
  }
}

void TileFootprint::ClearSpots() {
  for (std::size_t spot = 0; spot < spot_count_; ++spot) {
    const int offset = static_cast<int>(spots_[spot]);
    marks_[static_cast<std::size_t>(offset)] = 0;
    spot_cells_[CellOf(offset % kScreenWidth_px, offset / kScreenWidth_px)] = 0;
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
      return patches[k]->end_crossing - patches[k]->first_crossing;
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
    for (uint32_t k = patches[i]->first_crossing; k < patches[i]->end_crossing; ++k) {
      fits = AddSpots(crossings_[k], shift, alone, true) && fits;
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
    RedrawThroughSpots(shift);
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
