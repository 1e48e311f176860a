// The kaleidoscope tiling: the captured wedge replayed six times around each
// of 21 tile centres on a staggered grid, with a key poll after every tile.
//
//   CaptureWedge(runtime.graphics);
//   if (TileKaleidoscopes(runtime, pace)) ExitWithCredits(runtime);   // a key was read
//
// A tile is eight half-wedge passes from its centre: the true rows
// (RightRuns) and the mirrored rows (LeftRuns) in turn, each pass followed by
// "bu81 TA" and the angle of the next, so that the copies lie at 0, 60, ...,
// 300 degrees. The pen is placed once per tile; the rounding remainders of
// turned moves are left in the pen from one pass to the next. Every tile
// replays the same 162 row strings, so a call assembles them once, when a
// tile first runs them; and every tile draws the same lines from its centre,
// so a call records one tile only, straight from the captured runs while the
// tables hold them, and places that tile's footprint at each centre
// (pattern/footprint/tile_footprint.h), unless asked to run every text of
// every tile.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "pattern/draw_pace.h"
#include "pattern/footprint/tile_footprint.h"
#include "pattern/wedge_capture.h"
#include "platform/graphics/graphics.h"
#include "platform/runtime.h"
#include "platform/services/text.h"

namespace kaleidoscope {

// Which table a half-wedge pass replays: true rows run right, mirrored rows left.
enum class HalfWedge { kTrue, kMirror };

// Sets `row_string` to the string that draws wedge row `row` with its captured
// `fragment` and leaves the pen one row further down in the centre column:
// "bl" h " " fragment " bd bl" "bl" h, or with "br" for a mirrored row. Keeps
// the text's buffer, so a reused text stops allocating.
void AssembleRowString(int row, std::string_view fragment, HalfWedge half, Text& row_string);

// The row strings of both halves, assembled from RightRuns and LeftRuns.
struct WedgeRowStrings {
  std::array<Text, kWedgeRows> true_rows;
  std::array<Text, kWedgeRows> mirror_rows;
};

// Rebuilds every row string from the tables as they stand; keeps the buffers.
void AssembleWedgeRowStrings(WedgeRowStrings& rows);

// One pass from the pen: the 81 row strings, then "bu81 TA" followed by
// `next_angle_deg` (-60 to 360).
void DrawHalfWedge(Graphics& graphics, const std::array<Text, kWedgeRows>& row_strings,
                   int16_t next_angle_deg);

// One tile: the pen placed at (x, y) with ErasePoint, then the eight passes.
void DrawKaleidoscope(Graphics& graphics, const WedgeRowStrings& rows, float x, float y);

// Records into `footprint` the texts DrawKaleidoscope runs after its erase;
// false when the footprint cannot be placed (TileFootprint::EndRecording).
[[nodiscard]] bool RecordKaleidoscope(TileFootprint& footprint, const WedgeRowStrings& rows);

// The same from the runs that the row strings are made of (CapturedRuns()
// while TablesHoldCapturedRuns()), without reading texts: the same recording.
[[nodiscard]] bool RecordKaleidoscope(TileFootprint& footprint, const RunRows& runs);

// The key poll after tile `tile` (1 to 21): true when it read a key, which is consumed.
// It returns no earlier than pace.DueAfterTile(tile) after the pace's start; until
// then it sleeps, and a key typed meanwhile ends the wait at once.
[[nodiscard]] bool PacedKeyPoll(Services& services, const DrawPace& pace, int tile);

// How TileKaleidoscopes draws its tiles; all give the same screen and pen.
enum class TilingPath {
  // One tile recorded, then placed at every centre (pattern/footprint/), its
  // rows copied as fast as the processor can.
  kFootprint,
  // As kFootprint, its rows copied 16 bytes at a time whatever the processor
  // has: the form every other processor runs, for tests and benchmarks.
  kFootprintPortableCopy,
  // Every text of every tile run through the turtle, as the tiling is defined.
  kReference,
};

// The 21 tiles, rows of three 80 pixels apart, every other row shifted by 138.
// The keyboard is polled after each tile, paced by `pace`; true as soon as a poll
// read a key (the remaining tiles are not drawn), false after the 21st tile.
// Allocates nothing once a call has run with tables as long as these.
[[nodiscard]] bool TileKaleidoscopes(Runtime& runtime, const DrawPace& pace,
                                     TilingPath path = TilingPath::kFootprint);

}  // namespace kaleidoscope
