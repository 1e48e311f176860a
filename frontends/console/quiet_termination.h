// How a screensaver ends. Its daemon ends it with SIGTERM, and a person who
// started it from a terminal with Ctrl+C (SIGINT); either way it leaves at
// once, with exit code 0 and without a word. Nothing of it needs tidying that
// the system does not tidy by itself: the window belongs to the daemon, the
// shared image memory is marked for removal as soon as it is made, and the X
// server forgets a connection that closes.
//
//   EndQuietlyOnTermination();   // before the first drawing
#pragma once

namespace kaleidoscope {

// Installs the handlers for SIGTERM and SIGINT, and ignores SIGPIPE so that a broken
// connection reaches Xlib's handler rather than killing the process; never fails.
void EndQuietlyOnTermination();

}  // namespace kaleidoscope
