#include "frontends/terminal/terminal_colour.h"

#include <array>
#include <string_view>

namespace kaleidoscope {

namespace {

// The levels of the 6 x 6 x 6 cube (indices 16-231).
constexpr std::array<int, 6> kCubeLevels{0, 95, 135, 175, 215, 255};

int Distance(Rgb24 a, int red, int green, int blue) {
  const int dr = a.red - red;
  const int dg = a.green - green;
  const int db = a.blue - blue;
  return dr * dr + dg * dg + db * db;
}

int NearestCubeStep(int value) {
  int best = 0;
  for (int i = 1; i < 6; ++i) {
    const int gap = value - kCubeLevels[static_cast<std::size_t>(i)];
    const int best_gap = value - kCubeLevels[static_cast<std::size_t>(best)];
    if (gap * gap < best_gap * best_gap) best = i;
  }
  return best;
}

void AppendNumber(std::string& out, int value) { out += std::to_string(value); }

}  // namespace

ColourMode ColourModeFromEnvironment(const char* colorterm) {
  if (colorterm == nullptr) return ColourMode::kIndexed256;
  const std::string_view value(colorterm);
  return value == "truecolor" || value == "24bit" ? ColourMode::kTrueColour
                                                  : ColourMode::kIndexed256;
}

uint8_t NearestIndexed256(Rgb24 colour) {
  // The cube is separable, so its nearest entry is the nearest level per channel.
  const int r = NearestCubeStep(colour.red);
  const int g = NearestCubeStep(colour.green);
  const int b = NearestCubeStep(colour.blue);
  int best_index = 16 + 36 * r + 6 * g + b;
  int best_distance =
      Distance(colour, kCubeLevels[static_cast<std::size_t>(r)],
               kCubeLevels[static_cast<std::size_t>(g)], kCubeLevels[static_cast<std::size_t>(b)]);
  // The grey ramp (indices 232-255): 8, 18, ..., 238.
  for (int i = 0; i < 24; ++i) {
    const int level = 8 + 10 * i;
    const int distance = Distance(colour, level, level, level);
    if (distance < best_distance) {
      best_distance = distance;
      best_index = 232 + i;
    }
  }
  return static_cast<uint8_t>(best_index);
}

void AppendColour(std::string& out, ColourMode mode, bool foreground, Rgb24 colour) {
  out += foreground ? "\x1b[38;" : "\x1b[48;";
  if (mode == ColourMode::kTrueColour) {
    out += "2;";
    AppendNumber(out, colour.red);
    out += ';';
    AppendNumber(out, colour.green);
    out += ';';
    AppendNumber(out, colour.blue);
  } else {
    out += "5;";
    AppendNumber(out, NearestIndexed256(colour));
  }
  out += 'm';
}

}  // namespace kaleidoscope
