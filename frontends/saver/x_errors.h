// How the screensaver hears of X errors. Xlib reports a protocol error, which
// comes back some time after the request that caused it, to one handler for
// the whole process, and by default ends the program with a message. A
// screensaver's window belongs to the daemon, which may destroy it at any
// moment: drawing into it then fails, and that is no fault of the saver. So
// its handler only counts the errors and notes when they name the window, and
// a lost connection to the server ends the process at once, quietly, with 0.
//
//   InstallXErrorHandlers();
//   WatchWindowForErrors(window);
//   XSync(display, False);
//   if (XErrorsSoFar().window_gone) ...   // BadWindow or BadDrawable for `window`
#pragma once

#include <X11/Xlib.h>

namespace kaleidoscope {

struct XErrorRecord {
  unsigned long errors = 0;  // every error so far
  bool window_gone = false;  // one of them said the watched window no longer exists
};

// Replaces Xlib's handlers for the rest of the process; never fails.
void InstallXErrorHandlers();

// Errors that name `window` as missing count as its end from now on.
void WatchWindowForErrors(Window window);

// The errors Xlib has reported so far. Xlib calls the handler from within the Xlib
// call that reads the error off the connection (XSync, a call that waits for a reply,
// or one that reads events), on the thread making it, some time after the request that
// caused it: so the record changes only during Xlib calls, and an error is certainly in
// it only after an XSync made after its request. Safe to read at any time on the thread
// that talks to the display; the saver has no other.
const XErrorRecord& XErrorsSoFar();

}  // namespace kaleidoscope
