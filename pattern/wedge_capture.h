// The wedge capture: the 60-degree wedge below (46, 0) read back from the
// seed box, one run-length turtle fragment per pixel row.
//
//   CaptureWedge(runtime.graphics);
//   RightRuns[2];   // e.g. "c3 r2 c5 r1 ": the row as drawn
//   LeftRuns[2];    // "c3 l2 c5 l1 ": the same runs drawn leftwards
//
// An entry is "c" colour " r" length for every run of equal attributes, left
// to right, and a closing blank; lengths add up to the row's 2 h(i) + 1 pixels.
#pragma once

#include <array>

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

}  // namespace kaleidoscope
