// The turtle interpreter: runs one turtle command string against the pen.
//
//   RunTurtle(graphics, "TA60");          // turn angle 60 degrees, nothing drawn
//   RunTurtle(graphics, "c3 r2 c5 r1 ");  // two runs to the right, colours 3 and 5
//   RunTurtle(graphics, "bd blbl12");     // down 1, left 1, left 12, drawing nothing
//
// The commands (letters in either case; blanks and tabs are skipped everywhere,
// even between two digits):
//   B, N         prefixes for the next move: draw nothing / leave the pen where it is
//   U D L R F n  move by (0,-n) (0,n) (-n,0) (n,0) (n,n), turned by the turn angle,
//                drawing from the pen's pixel to the end pixel; a letter or the end
//                in place of n means 1
//   C n          pen colour: the low 8 bits of n, above 15 giving 15
//   TA n         turn angle n degrees, -360 to 360 (negatives plus 360); a character
//                that starts no number reads as 0
// A number is any number of "+" signs or one "-", then digits; no digits read as 0.
// The pen keeps its position to 1/256 pixel, so turned moves carry their
// rounding remainders into the next move. The pen, its fractions, the turn
// angle and the colour outlast the call; the prefixes do not.
//
// Beyond 16 bits, by this implementation's own rules:
//   - a number whose value leaves -32768..32767 ("32768", "-32769", "99999")
//     fails with "Illegal function call" where it stands;
//   - a move whose end would leave the pixels -32768..32767 ends on the nearest
//     position that stays within them (pixel -32768 with fraction 0, or pixel
//     32767 with fraction 255, on that axis); the line is drawn to that end pixel.
//
// Fails with "Illegal function call" when no graphics mode is selected, at a
// character that names no command, at "T" not followed by "A", at the end of
// the text right after "T" or "TA", at "C" followed by a letter or the end, at
// a turn angle outside -360..360 and at a number beyond 16 bits. Everything the
// commands before the faulty one did stays done. Reads the text in place and
// allocates nothing.
//
// The fast tiling reads texts once into commands and runs those instead
// (pattern/footprint/turtle_program.h); both share the moves
// (pattern/turtle/pen_moves.h) and the reading (pattern/turtle/text_reading.h).
#pragma once

#include <string_view>

#include "platform/graphics/graphics.h"
#include "platform/graphics/pen.h"

namespace kaleidoscope {

void RunTurtle(Graphics& graphics, std::string_view commands);

// True when every move under `turn` is the move without any turn: for none, 0
// and 360 degrees, whose factors differ but give the same moves.
bool MovesUnturned(const TurnAngle& turn);

// False only when `commands` never change the turn angle: they hold no "T".
bool MayTurn(std::string_view commands);

}  // namespace kaleidoscope
