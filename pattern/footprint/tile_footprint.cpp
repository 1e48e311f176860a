#include "pattern/footprint/tile_footprint.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "pattern/footprint/canvas_geometry.h"
#include "pattern/footprint/draw_recording.h"
#include "pattern/footprint/record_run_rows.h"
#include "pattern/footprint/record_turtle_program.h"
#include "platform/base/failure.h"
#include "platform/graphics/line.h"

namespace kaleidoscope {

using namespace footprint;

void TileFootprint::BeginRecording() {
  placeable_ = false;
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
  RecordTurtleProgram(pen_, texts_, first_text, end_text, recording_);
}

void TileFootprint::Skip(std::size_t first_text, std::size_t end_text) {
  if (!recording_.usable()) return;
  MoveTurtleProgram(pen_, texts_, first_text, end_text, recording_);
}

void TileFootprint::RecordRows(const RunRows& rows, RunDirection along) {
  RecordRunRows(pen_, rows, along, recording_);
}

void TileFootprint::SkipRows(const RunRows& rows, RunDirection along) {
  MoveRunRows(pen_, rows, along, recording_);
}

bool TileFootprint::EndRecording() {
  if (!recording_.usable()) return false;
  // The lines' boxes side by side, for reading many at once, and the box of
  // the whole drawing, the centre's erase included.
  const PixelBox drawn_box = boxes_.Take(recording_, {kHomeX, kHomeX, kHomeY, kHomeY});
  // Beyond the canvas the lines would be clipped, and the canvas would be no
  // footprint. Within it, they are drawn now, all in their order.
  if (!Inside(drawn_box, kScreenBox)) return false;
  canvas_.Open(drawn_box);
  canvas_.screen().Set(kHomeX, kHomeY, 0);
  DrawRecordingOnScreen(canvas_.screen(), recording_);
  canvas_.Close(drawn_box);
  placeable_ = true;
  return true;
}

void TileFootprint::Place(Screen& screen, int cx, int cy) {
  const Shift shift{cx - kHomeX, cy - kHomeY};
  if (!placeable_ || std::abs(shift.x) >= kRecordReach_px || std::abs(shift.y) >= kRecordReach_px)
      [[unlikely]] {
    RaiseFailure(kInternalError);
  }
  const PixelBox box = Shifted(canvas_.drawn_box(), shift.x, shift.y);
  if (!Meet(box, kScreenBox)) return;
  if (Inside(box, kScreenBox)) {
    canvas_.CopyTo(screen, shift.x, shift.y, row_copy_);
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
  // The other edges' lines, as at the tile against as on the base, which is
  // the tile moved along the base's edge to its lone edge.
  Shift base_place;
  switch (patch->edge.side) {
    case kLeft:
    case kRight:
      base_place.x = shift.x;
      break;
    case kTop:
    case kBottom:
      base_place.y = shift.y;
      break;
  }
  bool fits = true;
  for (std::size_t i = 0; i < edge_count; ++i) {
    if (i == base) continue;
    const Crossings& set = crossing_sets_[patches[i]->crossings];
    for (uint32_t k = set.first; k < set.end; ++k) {
      fits = AddSpots(crossings_[k], shift, base_place, true, nullptr) && fits;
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
  // The patch's pixels that no line sets keep what the screen had. A tile
  // across one edge has every spot of the patch on the screen, as they lie
  // within its drawing's box; across two, they are looked at one by one.
  const int patch_shift = Offset(shift.x, shift.y);
  const auto on_screen = [shift, edge_count](uint32_t canvas_offset) {
    if (edge_count == 1) return true;
    const int x = static_cast<int>(canvas_offset % kScreenWidth_px) + shift.x;
    const int y = static_cast<int>(canvas_offset / kScreenWidth_px) + shift.y;
    return Screen::Contains(x, y);
  };
  for (uint32_t i = patch->first_unwritten; i < patch->end_spot; ++i) {
    if (on_screen(patch_spots_[i])) {
      under_unwritten_spots_[i] = pixels[static_cast<int>(patch_spots_[i]) + patch_shift];
    }
  }
  canvas_.CopyTo(screen, shift.x, shift.y, row_copy_);
  for (uint32_t i = patch->first_spot; i < patch->first_unwritten; ++i) {
    if (on_screen(patch_spots_[i])) {
      pixels[static_cast<int>(patch_spots_[i]) + patch_shift] = patch_colours_[i];
    }
  }
  for (uint32_t i = patch->first_unwritten; i < patch->end_spot; ++i) {
    if (on_screen(patch_spots_[i])) {
      pixels[static_cast<int>(patch_spots_[i]) + patch_shift] = under_unwritten_spots_[i];
    }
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

void TileFootprint::RedrawAll(Screen& screen, Shift shift) const {
  for (std::size_t line = 0; line < recording_.size(); ++line) {
    const RecordedLine& l = recording_.line(line);
    DrawLine(screen, l.from_x + shift.x, l.from_y + shift.y, l.to_x + shift.x, l.to_y + shift.y,
             recording_.colour(line));
  }
}

}  // namespace kaleidoscope
