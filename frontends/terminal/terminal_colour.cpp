/*
 * Turns an RGB colour into the escape sequence that selects it, at the precision the terminal can
 * take. The mode is worked out from the environment and then passed to each call, so nothing here
 * keeps state. AppendColour sends the channels as they are in true colour, and otherwise first
 * looks for the closest palette entry by squared distance. All the searches replace their best
 * only for a strictly smaller distance, so a tie goes to the entry tried first.
 */
#include "frontends/terminal/terminal_colour.h"

#include <array>
#include <string_view>

namespace kaleidoscope {

namespace {

// The levels of the 6 x 6 x 6 cube (indices 16-231).
constexpr std::array<int, 6> kCubeLevels{0, 95, 135, 175, 215, 255};

// The basic colours in the escapes' order: black, red, green, yellow, blue, magenta,
// cyan, white, then the same bright.
constexpr std::array<Rgb24, 16> kBasicColours{{{0, 0, 0},
                                               {170, 0, 0},
                                               {0, 170, 0},
                                               {170, 85, 0},
                                               {0, 0, 170},
                                               {170, 0, 170},
                                               {0, 170, 170},
                                               {170, 170, 170},
                                               {85, 85, 85},
                                               {255, 85, 85},
                                               {85, 255, 85},
                                               {255, 255, 85},
                                               {85, 85, 255},
                                               {255, 85, 255},
                                               {85, 255, 255},
                                               {255, 255, 255}}};

// Fewer colours than this in the terminal database: none to speak of.
constexpr int kFewestColours = 8;

// The square root is left out because only the order of distances matters. The largest result, 3 *
// 255 * 255 = 195075, fits an int.
int Distance(Rgb24 a, int red, int green, int blue) {
  const int dr = a.red - red;
  const int dg = a.green - green;
  const int db = a.blue - blue;
  return dr * dr + dg * dg + db * db;
}

// A value halfway between two levels takes the lower: 115 is 20 away from both 95 and 135, and
// gives step 1.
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

ColourMode ColourModeFromEnvironment(const char* colorterm, std::optional<int> database_colours) {
  // A string_view must not be built from a null pointer.
  const std::string_view value(colorterm != nullptr ? colorterm : "");
  if (value == "truecolor" || value == "24bit") return ColourMode::kTrueColour;
  // A terminal without an entry (nullopt) passes this test and gets the 256 colours.
  if (database_colours && *database_colours < kFewestColours) return ColourMode::kBasic16;
  return ColourMode::kIndexed256;
}

// For {128, 128, 128} the distance is 5292 to colour 7 (170) and 5547 to colour 8 (85), so the
// answer is 7.
uint8_t NearestBasic16(Rgb24 colour) {
  std::size_t best = 0;
  for (std::size_t i = 1; i < kBasicColours.size(); ++i) {
    const Rgb24 basic = kBasicColours[i];
    const Rgb24 nearest = kBasicColours[best];
    if (Distance(colour, basic.red, basic.green, basic.blue) <
        Distance(colour, nearest.red, nearest.green, nearest.blue)) {
      best = i;
    }
  }
  return static_cast<uint8_t>(best);
}

uint8_t NearestIndexed256(Rgb24 colour) {
  // The cube is separable, so its nearest entry is the nearest level per channel.
  const int r = NearestCubeStep(colour.red);
  const int g = NearestCubeStep(colour.green);
  const int b = NearestCubeStep(colour.blue);
  // {100, 100, 100} gives step 1 in each channel, so index 16 + 36 + 6 + 1 = 59 at distance 75;
  // the ramp's level 98 then wins with distance 12, as index 241.
  int best_index = 16 + 36 * r + 6 * g + b;
  int best_distance =
      Distance(colour, kCubeLevels[static_cast<std::size_t>(r)],
               kCubeLevels[static_cast<std::size_t>(g)], kCubeLevels[static_cast<std::size_t>(b)]);
  // The grey ramp (indices 232-255): 8, 18, ..., 238.
  for (int i = 0; i < 24; ++i) {
    const int level = 8 + 10 * i;
    const int distance = Distance(colour, level, level, level);
    // On equal distance the cube's entry stays.
    if (distance < best_distance) {
      best_distance = distance;
      best_index = 232 + i;
    }
  }
  return static_cast<uint8_t>(best_index);
}

void AppendColour(std::string& out, ColourMode mode, bool foreground, Rgb24 colour) {
  if (mode == ColourMode::kBasic16) {
    // 30-37 and 90-97 for the foreground, ten more for the background.
    const int code = NearestBasic16(colour);
    out += "\x1b[";
    // Code 3 gives 33 or 43, and code 12 gives 94 or 104.
    AppendNumber(out, (code < 8 ? 30 + code : 90 + code - 8) + (foreground ? 0 : 10));
    out += 'm';
    return;
  }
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
    // The uint8_t is widened to int here, so it is written as a decimal number and not as a
    // character.
    AppendNumber(out, NearestIndexed256(colour));
  }
  out += 'm';
}

}  // namespace kaleidoscope
