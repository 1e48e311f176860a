// Colours as a terminal is told them: 24-bit where the terminal says it can,
// else the nearest of the 240 fixed colours of the 256-colour set (the first
// 16 are left out because every terminal shows them differently). A terminal
// that the terminal database describes without colours (vt100, vt220) would
// take the 256-colour escapes for other attributes (5: blinking): it gets the
// nearest of the 16 basic colours, the escapes every colour terminal knows
// and the others ignore.
//
//   ColourMode mode = ColourModeFromEnvironment(std::getenv("COLORTERM"),
//                                               ColoursOfTerminal(std::getenv("TERM")));
//   std::string sgr;
//   AppendColour(sgr, mode, /*foreground=*/true, Rgb24{255, 0, 0});   // "\x1b[38;5;196m"
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "frontends/picture/rgb24.h"

namespace kaleidoscope {

enum class ColourMode { kTrueColour, kIndexed256, kBasic16 };

// kTrueColour when COLORTERM is "truecolor" or "24bit"; else kBasic16 when the terminal
// database gives the terminal fewer than 8 colours (`database_colours`, nullopt: no
// entry); else kIndexed256. `colorterm` may be null.
ColourMode ColourModeFromEnvironment(const char* colorterm, std::optional<int> database_colours);

// The code (0-15) of the basic colour nearest to `colour` in RGB distance, as the VGA
// shows them: 0-7 the dark ones in the order of the escapes 30-37, 8-15 the bright ones.
uint8_t NearestBasic16(Rgb24 colour);

// The index (16-255) of the 256-colour set's colour nearest to `colour` in RGB distance.
uint8_t NearestIndexed256(Rgb24 colour);

// The escape sequence that sets the foreground or background colour.
void AppendColour(std::string& out, ColourMode mode, bool foreground, Rgb24 colour);

}  // namespace kaleidoscope
