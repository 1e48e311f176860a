/*
 * Finds or makes the entry for a screen edge and, when asked, works out the colours of the spots
 * that the lines crossing that edge give, as if it were the only edge cutting the tile. The
 * results of all entries share two arrays, in which each entry holds a range. The spot list and
 * the redrawn screen are working space, so the list is cleared on both ways out of the work.
 */
#include <cstddef>
#include <cstdint>

#include "pattern/footprint/canvas_geometry.h"
#include "pattern/footprint/tile_footprint.h"

namespace kaleidoscope {

using namespace footprint;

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
  // An entry made without its spots gets them at the first call that asks. If they do not fit,
  // `fits` stays false and later calls return null without another try.
  if (patched && !patch->patched && patch->fits) WorkOutPatch(*patch);
  return patch->fits ? patch : nullptr;
}

void TileFootprint::WorkOutPatch(EdgePatch& patch) {
  // The lone edge: this edge at the screen's own, the other axis unmoved.
  Shift lone_edge;
  switch (patch.edge.side) {
    case kLeft:
      lone_edge.x = -patch.edge.at;
      break;
    case kRight:
      // A right edge at column 600 moves by 639 - 600 = 39.
      lone_edge.x = kRightmost - patch.edge.at;
      break;
    case kTop:
      lone_edge.y = -patch.edge.at;
      break;
    case kBottom:
      lone_edge.y = kBottommost - patch.edge.at;
      break;
  }
  patch.patched = true;
  bool fits = true;
  const Crossings& crossings = crossing_sets_[patch.crossings];
  for (uint32_t i = crossings.first; i < crossings.end; ++i) {
    // The call stands before `&& fits`, so the remaining crossings are still added after one has
    // failed.
    fits = AddLoneEdgeSpots(crossings_[i], patch.edge.side, lone_edge,
                            &kept_lines_[i - crossings.first]) &&
           fits;
  }
  patch.first_spot = static_cast<uint32_t>(patch_spot_count_);
  if (!fits || spot_count_ > patch_spots_.size() - patch_spot_count_) {
    // patch_spot_count_ has not moved, so a patch that fails takes no room from the others.
    patch.fits = false;
    ClearSpots();
    return;
  }
  uint8_t* const redrawn = redrawn_.attributes().data();
  // Reset first, so that a spot still unwritten after the redraw is one no line set.
  for (std::size_t spot = 0; spot < spot_count_; ++spot) redrawn[spots_[spot]] = kUnwritten;
  if (spot_count_ > 0) RedrawThroughSpots(lone_edge, &crossings);
  // The spots some line sets from the front, with their colours, and those
  // no line sets from the back, which keep what the screen had.
  const int lone_edge_offset = Offset(lone_edge.x, lone_edge.y);
  std::size_t written = patch_spot_count_;
  std::size_t unwritten = patch_spot_count_ + spot_count_;
  // With 10 spots stored before and 5 now, 3 of them coloured, the coloured go to 10, 11 and 12,
  // the others to 14 and 13, and first_unwritten is 13.
  for (std::size_t spot = 0; spot < spot_count_; ++spot) {
    const int offset = static_cast<int>(spots_[spot]);
    const uint8_t colour = redrawn[offset];
    const std::size_t at = colour != kUnwritten ? written++ : --unwritten;
    // Taking the shift off gives an offset on the unshifted canvas.
    patch_spots_[at] = static_cast<uint32_t>(offset - lone_edge_offset);
    patch_colours_[at] = colour;
  }
  patch.first_unwritten = static_cast<uint32_t>(written);
  patch_spot_count_ += spot_count_;
  patch.end_spot = static_cast<uint32_t>(patch_spot_count_);
  ClearSpots();
}

}  // namespace kaleidoscope
