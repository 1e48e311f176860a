// One tile of the kaleidoscope drawn once and placed at every centre: the
// pixels its texts leave, with the colour each ends with, and the lines they
// draw, both relative to the tile's centre.
//
//   const auto footprint = std::make_unique<TileFootprint>();   // large: keep one
//   footprint->BeginRecording();
//   const std::size_t row = footprint->AddText("bl1 c3 r2 bd blbl1");   // read once
//   footprint->Record(row, row + 1);                                   // run as often
//   footprint->Record(row, row + 1);                                   // as the tile does
//   if (footprint->EndRecording()) {
//     graphics.SetFirstPoint(cx, cy);
//     graphics.ErasePoint();
//     footprint->Place(graphics.screen(), cx, cy);   // as running the texts from there
//     graphics.pen() = footprint->PenAfter(cx, cy);
//   }
//
// Why placing the footprint is exact is pattern/footprint/exactness.md, claim
// by claim, each with the test that guards it. The words it and this class
// use:
//   base      what a tile across an edge starts from: the footprint, patched
//             for one of the edges it crosses;
//   spot      a screen pixel where some line, drawn at the tile, differs from
//             that line drawn on the base; the pixels that the line drawer's
//             clipping moves;
//   crossing  a slanted line whose box reaches across an edge; rows and
//             columns keep their pixels when clipped and never count;
//   lone edge the place where one edge clips the tile and no other does,
//             which is where an edge's patch is worked out;
//   patch     an edge's spots at its lone edge, worked out once per
//             wallpaper, with the colour each ends with there, or kUnwritten
//             where no line sets it;
//   walk      the pixels a line takes, one per step along its major axis;
//             a crossing's clipped ends at its lone edge are kept while the
//             patch is worked out, and its walk drawn from them again.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "pattern/footprint/crossing_shapes.h"
#include "pattern/footprint/drawn_row_copy.h"
#include "pattern/footprint/footprint_canvas.h"
#include "pattern/footprint/line_boxes.h"
#include "pattern/footprint/pixel_box.h"
#include "pattern/footprint/run_rows.h"
#include "pattern/footprint/turtle_program.h"
#include "pattern/footprint/turtle_recording.h"
#include "platform/frontend/screen.h"
#include "platform/graphics/pen.h"

namespace kaleidoscope {

class TileFootprint {
 public:
  // A new recording, from a pen on the centre as ErasePoint leaves it, under 360 degrees.
  void BeginRecording();
  // Reads a text the tile runs, once however often it runs: its number.
  std::size_t AddText(std::string_view text);
  // Runs texts first_text to end_text - 1, in turn, from where the last
  // ones left the pen.
  void Record(std::size_t first_text, std::size_t end_text);
  // Moves the pen as Record would, drawing and recording nothing: for texts
  // whose lines the tile draws again later, all of them, in the same order.
  void Skip(std::size_t first_text, std::size_t end_text);
  // Runs the row strings that `rows` stand for, along `along`, from where the
  // last texts or rows left the pen, as Record runs texts; `rows` are read
  // in place and must outlive the recording.
  void RecordRows(const RunRows& rows, RunDirection along);
  // Moves the pen as RecordRows would, as Skip does.
  void SkipRows(const RunRows& rows, RunDirection along);
  // The pen as the texts so far left it, from the centre (320, 240).
  const Pen& pen() const { return pen_; }
  // Ends the recording. False when the tile cannot be placed from it: a text
  // failed, a move ended within kRecordReach_px of the 16-bit limits, the
  // texts drew more lines or were more than a recording holds, or the drawing
  // reaches further from the centre than the canvas: more than 320 pixels to
  // the left, 240 up, 319 right or 239 down. Draw the tile by running its
  // texts then.
  [[nodiscard]] bool EndRecording();

  // Draws the recorded tile with its centre at (cx, cy), as running its texts
  // from the pen that ErasePoint left there draws it. The erase itself is the
  // caller's. Only after a successful EndRecording, for a centre less than
  // kRecordReach_px from (320, 240) along each axis: otherwise the program
  // ends with the failure report "Internal error". Allocates nothing.
  void Place(Screen& screen, int cx, int cy);
  // The pen the texts leave from the centre (cx, cy).
  Pen PenAfter(int cx, int cy) const;
  // How Place copies the footprint's rows; the fastest the processor has
  // unless told otherwise. Both copies store the same bytes.
  void set_row_copy(footprint::RowCopy copy) { row_copy_ = copy; }

 private:
  // Where a canvas pixel goes on the screen: screen = canvas + shift.
  struct Shift {
    int x = 0;
    int y = 0;
  };
  enum Side : uint8_t { kLeft, kRight, kTop, kBottom };
  // An edge of the screen as the canvas sees it at some tile: the canvas column
  // (left, right) or row (top, bottom) of the screen's outermost pixels.
  struct Edge {
    Side side = kLeft;
    int at = 0;
    friend bool operator==(const Edge&, const Edge&) = default;
  };
  // The slanted lines across the line between canvas columns (or rows)
  // boundary - 1 and boundary, in order: the crossings of a right edge at
  // boundary - 1 and of a left edge at boundary alike.
  struct Crossings {
    bool vertical = false;
    int boundary = 0;
    bool fits = true;
    uint32_t first = 0;
    uint32_t end = 0;
  };
  // What a wallpaper works out once for an edge: the spots of the footprint at
  // its lone edge (canvas offsets) with their colours there, those from
  // first_unwritten on kUnwritten, set by no line.
  struct EdgePatch {
    Edge edge;
    std::size_t crossings = 0;
    bool patched = false;
    bool fits = true;
    uint32_t first_spot = 0;
    uint32_t first_unwritten = 0;
    uint32_t end_spot = 0;
  };

  static constexpr std::size_t kMaxEdges = 16;
  static constexpr std::size_t kMaxCrossings = 16'384;
  static constexpr std::size_t kMaxPatchSpots = 32'768;
  static constexpr std::size_t kMaxSpots = 16'384;

  void RedrawAll(Screen& screen, Shift shift) const;
  // The patch of `edge`, worked out as far as `patched` asks; null when out of room.
  EdgePatch* Patch(const Edge& edge, bool patched);
  // The crossings of an edge, found once per wallpaper; null when out of room.
  const Crossings* CrossingsOf(const Edge& edge);
  void WorkOutPatch(EdgePatch& patch);
  // A walk is one pixel per column or row of the screen at most.
  static constexpr std::size_t kMostWalkPixels = kScreenWidth_px + 1;
  // A crossing's ends clipped at `at` and its spots, as steps from its
  // `from` pixel there, and its walk clipped there, which they are found by.
  struct CrossingPixels {
    footprint::CrossingShapes::Clipped clipped;
    std::size_t walk_count = 0;
    std::size_t spot_count = 0;
    std::array<footprint::PixelStep, kMostWalkPixels> walk;
    std::array<footprint::PixelStep, 2 * kMostWalkPixels> spots;
  };
  // A crossing clipped at a lone edge, as the line drawer draws it there: its
  // ends on the screen, or nothing drawn.
  struct ClippedLine {
    bool drawn;
    int16_t from_x;
    int16_t from_y;
    int16_t to_x;
    int16_t to_y;
  };
  // The screen pixels in which the line differs between being drawn at `at`
  // and at `base` (moved over to `at`), where it is clipped only if
  // `base_clips`, and its walk clipped at `at`.
  void FindCrossingPixels(std::size_t line, Shift at, Shift base, bool base_clips,
                          CrossingPixels& pixels) const;
  // Adds the spots, offsets from the pixel (origin_x, origin_y)'s, all
  // within `spots_box` moved there, to spots_; false when they did not fit.
  // With `kept`, keeps there the line's ends clipped, steps from that pixel.
  bool KeepCrossingPixels(int origin_x, int origin_y,
                          const footprint::CrossingShapes::Clipped& clipped,
                          std::span<const int32_t> spots, const PixelBox& spots_box,
                          ClippedLine* kept);
  bool KeepCrossingPixels(int origin_x, int origin_y, const CrossingPixels& pixels,
                          ClippedLine* kept);
  // Adds to spots_ the screen pixels in which the line differs between being
  // drawn at `at` and at `base` (moved over to `at`), where it is clipped only
  // if `base_clips`; false when they did not fit. With `kept`, keeps there the
  // line clipped at `at`.
  bool AddSpots(std::size_t line, Shift at, Shift base, bool base_clips, ClippedLine* kept);
  // AddSpots at the lone edge of an edge on `side`, unclipped elsewhere, by
  // the line's shape there (footprint::CrossingShapes) once it is known.
  bool AddLoneEdgeSpots(std::size_t line, Side side, Shift lone_edge, ClippedLine* kept);
  // Draws again onto redrawn_, as at `at`, every line whose box holds a spot;
  // the lines of `kept_lines` as AddSpots kept them clipped at `at`.
  void RedrawThroughSpots(Shift at, const Crossings* kept_lines);
  void ClearSpots();

  TurtleProgram texts_;
  TurtleRecording recording_;
  Pen pen_;
  // Recording draws the tile on the canvas, whose drawn pixels Place copies.
  footprint::FootprintCanvas canvas_;
  footprint::RowCopy row_copy_ = footprint::RowCopy::kFastest;
  // EndRecording succeeded since the last BeginRecording.
  bool placeable_ = false;
  // The box of every recorded line, for the crossings and the spots.
  footprint::LineBoxes boxes_;
  // The edges' crossings and patches of this wallpaper.
  std::array<Crossings, kMaxEdges> crossing_sets_{};
  std::size_t crossing_set_count_ = 0;
  std::array<uint16_t, kMaxCrossings> crossings_;
  std::size_t crossing_count_ = 0;
  std::array<EdgePatch, kMaxEdges> patches_{};
  std::size_t patch_count_ = 0;
  std::array<uint32_t, kMaxPatchSpots> patch_spots_;
  std::array<uint8_t, kMaxPatchSpots> patch_colours_;
  std::size_t patch_spot_count_ = 0;
  // Working out spots: a bit per screen pixel, the spots as screen offsets,
  // their counts over rectangles of cells, and a screen to draw the lines
  // through them on.
  std::array<uint64_t, kScreenWidth_px * kScreenHeight_px / 64> spot_marks_{};
  std::array<uint32_t, kMaxSpots> spots_;
  std::size_t spot_count_ = 0;
  PixelBox spots_box_;
  std::array<uint16_t, (kScreenHeight_px / 4 + 1) * (kScreenWidth_px / 4 + 1)> spot_sums_;
  Screen redrawn_{Screen::kUnfilled};
  // The lines drawn again onto it.
  std::array<uint32_t, TurtleRecording::kCapacity> redrawn_lines_;
  // The screen's pixels under a patch's unwritten spots, kept before the copy.
  std::array<uint8_t, kMaxPatchSpots> under_unwritten_spots_;
  // The crossings of the patch being worked out, clipped at its lone edge.
  std::array<ClippedLine, kMaxCrossings> kept_lines_;
  CrossingPixels crossing_pixels_;
  // The shapes of crossings, kept from one wallpaper to the next.
  footprint::CrossingShapes shapes_;
};

}  // namespace kaleidoscope
