// Colours as a terminal is told them: 24-bit where the terminal says it can,
// else the nearest of the 240 fixed colours of the 256-colour set (the first
// 16 are left out because every terminal shows them differently).
//
//   ColourMode mode = ColourModeFromEnvironment(std::getenv("COLORTERM"));
//   std::string sgr;
//   AppendColour(sgr, mode, /*foreground=*/true, Rgb24{255, 0, 0});   // "\x1b[38;5;196m"
#pragma once

#include <cstdint>
#include <string>

#include "frontends/picture/rgb24.h"

namespace kaleidoscope {

enum class ColourMode { kTrueColour, kIndexed256 };

// kTrueColour when COLORTERM is "truecolor" or "24bit"; `colorterm` may be null.
ColourMode ColourModeFromEnvironment(const char* colorterm);

// The index (16-255) of the 256-colour set's colour nearest to `colour` in RGB distance.
uint8_t NearestIndexed256(Rgb24 colour);

// The escape sequence that sets the foreground or background colour.
void AppendColour(std::string& out, ColourMode mode, bool foreground, Rgb24 colour);

}  // namespace kaleidoscope
