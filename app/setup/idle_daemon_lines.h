// kaleidoscope --setup-screensaver on a Wayland desktop: the lines that make
// the program the screensaver of the idle daemon that runs there, printed for
// the user to add, since XScreenSaver does not run on Wayland and a desktop's
// configuration is the user's own to edit.
//
//   if (IsWaylandSession()) return PrintIdleDaemonLines(std::cout);   // 0
//
// The daemon is the one of the user's processes: swayidle or hypridle; with
// neither running, the lines for both, and what to install.
#pragma once

#include <ostream>

namespace kaleidoscope {

// WAYLAND_DISPLAY is set: the session's compositor is a Wayland one.
bool IsWaylandSession();

// Writes the lines and returns 0; never fails.
int PrintIdleDaemonLines(std::ostream& out);

}  // namespace kaleidoscope
