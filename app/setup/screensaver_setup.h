// kaleidoscope --setup-screensaver: makes the program one of the screensavers
// that XScreenSaver (X11) offers the user who runs it.
//
//   return SetUpScreensaver(std::cout, std::cerr);   // the exit code
//
// A package cannot edit its users' files, and XScreenSaver takes only the
// screensavers of the programs: list in ~/.xscreensaver, so this does it for
// the user: it adds an entry, chosen, for this program to that list. Without
// the file it writes one that holds the daemon's own default list with the
// entry added, so every stock screensaver stays and every other setting keeps
// its default. The file it replaces is kept as ~/.xscreensaver.bak; the new
// one is written beside it and renamed into place, and a running daemon reads
// it again by itself. Run again, it changes nothing.
//
// Tells on `out` what it did and how to undo it, and returns 0. Where
// XScreenSaver is not installed, or a file cannot be read or written, it says
// so on `err` and returns 1.
#pragma once

#include <ostream>

namespace kaleidoscope {

int SetUpScreensaver(std::ostream& out, std::ostream& err);

}  // namespace kaleidoscope
