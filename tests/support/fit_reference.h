// The fitting rule written out a second time, from its description and in exact
// fractions, for the tests to hold the program's painter and exports against:
// the factor and the centred offset of each mode, then each area pixel either
// the sum of the screen pixels' colours times the area of it they cover (a
// factor of 1 or more) or the colour of the attribute most of the screen pixels
// whose far edge lies in it show (below 1). Slow and plain on purpose.
//
//   std::vector<uint8_t> rgb = FitReference(screen, colours, 1366, 768, "cover", {0, 0, 0});
//   std::vector<int> gif = CentreReference(screen, colours, 1366, 768, "cover");
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

namespace kaleidoscope::testing {

using ReferenceColour = std::array<uint8_t, 3>;
using ReferencePalette = std::array<ReferenceColour, 16>;

// `attributes`: 640 x 480, row by row. `mode`: "cover", "contain" or "whole". The
// area's colours, three bytes a pixel, row by row; `bar` where the picture is not.
std::vector<uint8_t> FitReference(const std::vector<uint8_t>& attributes,
                                  const ReferencePalette& colours, int width, int height,
                                  std::string_view mode, ReferenceColour bar);

// The attribute of each area pixel as an indexed export has it: the screen pixel under
// the pixel's centre at a factor of 1 or more, the majority below 1; 0 for bar.
std::vector<int> CentreReference(const std::vector<uint8_t>& attributes,
                                 const ReferencePalette& colours, int width, int height,
                                 std::string_view mode);

}  // namespace kaleidoscope::testing
