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
// Why placing is exact. The texts run from a pen that ErasePoint has just put
// on the centre pixel, with fractions 128 and colour 0, under a turn angle
// whose moves are those of no turn (360 after every tile, 0 from the seed
// picture). Every move then adds the same amounts to the pen's position in
// 1/256 pixel from whichever centre it starts, so the pen takes the same path,
// shifted by the centre, ends the tile with the same fractions, colour and
// turn angle, and hands the line drawer the same lines, shifted. A line with
// both ends on the screen takes the same pixels wherever it lies, so a tile
// whose lines all lie on the screen leaves exactly the recorded pixels, each in
// the colour of the last line that set it: the footprint, drawn once on a
// canvas of the screen's size around its middle. Texts whose lines the tile
// draws again later, the same lines in the same order, may be left out of the
// recording (Skip, which only moves the pen): a line drawn again later with
// the same ends and colour is never the last to set a pixel, clipped or not.
//
// Where a tile reaches past an edge of the screen, the line drawer clips. A
// row or a column keeps exactly its pixels on the screen, and a line wholly
// off the screen draws nothing either way; but a slanted line across an edge
// is walked from its clipped ends and can take other pixels. Call the pixels
// in which some line, drawn at the tile, differs from that line drawn on a
// base (the footprint, or a drawing clipped at one of the tile's edges) the
// spots. Off the spots, every line sets the same pixels at the tile and on the
// base, so the last line to set a pixel is the same and the base has its
// colour. On the spots, every line whose box holds a spot is drawn again, in
// order and clipped as at the tile, onto the spots as they were before the
// tile; every line that sets a spot is among them, so the last one wins as it
// would, and the lines drawn again that set no spot (looked up by 4 x 4 cells, some
// are) change nothing that is read back. A tile across one edge takes as its base the footprint
// patched once per wallpaper for that edge: its spots, worked out so at a place where only that
// edge clips, with the colour each ends with or none. A tile across two edges takes one of them
// patched as its base and works out the spots of the lines across the others itself. The slanted
// lines across an edge are found once per wallpaper, for the edges on both sides of one boundary
// between two canvas rows or columns alike. Working out a patch keeps the pixels that each of
// them takes clipped there, walked to find its spots, and draws it again from those: the pixels
// the line drawer would set, as it walks the clipped line the same way. Should the spots not fit
// their room, the tile's lines are drawn again one by one at the tile, which is exact too. The
// erase at the centre is the caller's own ErasePoint, before all of it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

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
  // The pen as the texts so far left it, from the centre (320, 240).
  const Pen& pen() const { return pen_; }
  // Ends the recording. False when the tile cannot be placed from it: a text
  // failed, a move ended within kRecordReach_px of the 16-bit limits, the
  // texts drew more lines or were more than a recording holds, or the drawing
  // reaches 320 pixels or more to the left, 240 or more up, or further than
  // 319 right or 239 down. Draw the tile by running its texts then.
  [[nodiscard]] bool EndRecording();

  // Draws the recorded tile with its centre at (cx, cy), as running its texts
  // from the pen that ErasePoint left there draws it, for a centre less than
  // kRecordReach_px from (320, 240) along each axis. The erase itself is the
  // caller's. Only after a successful EndRecording. Allocates nothing.
  void Place(Screen& screen, int cx, int cy);
  // The pen the texts leave from the centre (cx, cy).
  Pen PenAfter(int cx, int cy) const;

  // Boxes side by side, read eight at a time.
  template <std::size_t kCount>
  struct Boxes {
    std::array<int16_t, kCount> left;
    std::array<int16_t, kCount> right;
    std::array<int16_t, kCount> top;
    std::array<int16_t, kCount> bottom;
  };
  static constexpr std::size_t kLineBoxes = TurtleRecording::kCapacity + 8;
  static constexpr std::size_t kBlockBoxes = TurtleRecording::kCapacity / 8 + 8;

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
  // a place where only it clips (canvas offsets) with their colours there,
  // kUnwritten where no line sets them.
  struct EdgePatch {
    Edge edge;
    std::size_t crossings = 0;
    bool patched = false;
    bool fits = true;
    uint32_t first_spot = 0;
    uint32_t end_spot = 0;
  };

  static constexpr std::size_t kMaxEdges = 16;
  static constexpr std::size_t kMaxCrossings = 16'384;
  static constexpr std::size_t kMaxPatchSpots = 32'768;
  static constexpr std::size_t kMaxSpots = 16'384;
  static constexpr std::size_t kMaxWalkPixels = 65'536;

  void FindRowExtents();
  void CopyRows(Screen& screen, Shift shift) const;
  void RedrawAll(Screen& screen, Shift shift) const;
  // The patch of `edge`, worked out as far as `patched` asks; null when out of room.
  EdgePatch* Patch(const Edge& edge, bool patched);
  // The crossings of an edge, found once per wallpaper; null when out of room.
  const Crossings* CrossingsOf(const Edge& edge);
  void WorkOutPatch(EdgePatch& patch);
  // Adds to spots_ the screen pixels in which the line differs between being
  // drawn at `at` and at `base` (moved over to `at`), where it is clipped only
  // if `base_clips`; false when they did not fit. With `walk_end`, keeps the
  // pixels of the line clipped at `at` after the ones kept before, up to
  // *walk_end.
  bool AddSpots(std::size_t line, Shift at, Shift base, bool base_clips, uint32_t* walk_end);
  // Draws again onto redrawn_, as at `at`, every line whose box holds a spot;
  // the lines of `walked` from the pixels AddSpots kept of them at `at`.
  void RedrawThroughSpots(Shift at, const Crossings* walked);
  void ClearSpots();

  TurtleProgram texts_;
  TurtleRecording recording_;
  Pen pen_;
  // The footprint, the centre in the middle, kUnwritten where nothing is drawn;
  // and per row the first and the last pixel drawn. Recording draws on it.
  Screen canvas_;
  bool canvas_clear_ = false;
  PixelBox drawn_box_;
  std::array<int16_t, kScreenHeight_px> row_first_{};
  std::array<int16_t, kScreenHeight_px> row_last_{};
  // The box of every recorded line, side by side, and the box around each
  // eight of them; beyond the last ones boxes that meet nothing.
  Boxes<kLineBoxes> boxes_;
  Boxes<kBlockBoxes> block_boxes_;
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
  // Working out spots: marks per screen pixel, the spots as screen offsets,
  // their counts over rectangles of cells, a screen to draw
  // the lines through them on, and the pixels a patch leaves untouched as they
  // were before the tile.
  std::array<uint8_t, kScreenWidth_px * kScreenHeight_px> marks_{};
  std::array<uint32_t, kMaxSpots> spots_;
  std::size_t spot_count_ = 0;
  PixelBox spots_box_;
  std::array<uint16_t, (kScreenHeight_px / 4 + 1) * (kScreenWidth_px / 4 + 1)> spot_sums_;
  Screen redrawn_;
  std::array<uint8_t, kMaxPatchSpots> kept_;
  // The pixels of the crossings of the patch being worked out, clipped there
  // as screen offsets: crossing k's end where walk_ends_[k] says, each after
  // the one before.
  std::array<uint32_t, kMaxWalkPixels> walk_pixels_;
  std::size_t walk_pixel_count_ = 0;
  bool walks_fit_ = true;
  std::array<uint32_t, kMaxCrossings> walk_ends_;
};

}  // namespace kaleidoscope
