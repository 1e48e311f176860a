// The wedge capture: the 60-degree wedge below (46, 0) read back from the
// seed box, one run-length turtle fragment per pixel row.
//
//   CaptureWedge(runtime.graphics);
//   RightRuns[2];   // e.g. "c3 r2 c5 r1 ": the row as drawn
//   LeftRuns[2];    // "c3 l2 c5 l1 ": the same runs drawn leftwards
//   if (TablesHoldCapturedRuns()) CapturedRuns().runs(2);   // {3, 2}, {5, 1}
//
// An entry is "c" colour " r" length for every run of equal attributes, left
// to right, and a closing blank; lengths add up to the row's 2 h(i) + 1 pixels.
// The capture keeps the runs themselves too, for the tiling to replay without
// reading the texts, as long as the tables still hold what it wrote.
#pragma once

#include <array>

#include "pattern/footprint/run_rows.h"
#include "platform/graphics/graphics.h"
#include "platform/services/text.h"

namespace kaleidoscope {

inline constexpr int kWedgeRows = 81;

// Row i of the wedge as rightward and as leftward runs; rewritten by every capture.
inline std::array<Text, kWedgeRows> RightRuns;
inline std::array<Text, kWedgeRows> LeftRuns;

// Rewrites all 162 entries from rows 0 to 80 of the screen, row i read from
// x = 46 - h(i) to 46 + h(i). Changes neither the screen nor the pen; once the
// entries have grown to their largest it allocates nothing.
void CaptureWedge(const Graphics& graphics);

// The runs of the last capture, row i moving out by h(i): the rows that the
// entries of RightRuns (along RunDirection::kRight) and LeftRuns (kLeft) make
// into row strings, while TablesHoldCapturedRuns().
const RunRows& CapturedRuns();

// True when a capture has run and every entry of both tables still holds,
// byte for byte, the text it wrote.
bool TablesHoldCapturedRuns();

}  // namespace kaleidoscope
