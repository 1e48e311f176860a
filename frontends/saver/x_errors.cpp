#include "frontends/saver/x_errors.h"

#include <unistd.h>

namespace kaleidoscope {

namespace {

// Xlib's handlers take no context, so the record is the process's one.
XErrorRecord record;
Window watched = 0;

int NoteError(Display*, XErrorEvent* error) {
  ++record.errors;
  if ((error->error_code == BadWindow || error->error_code == BadDrawable) &&
      error->resourceid == watched && watched != 0) {
    record.window_gone = true;
  }
  return 0;
}

// Xlib ends the process if this returns; the server (and the screen drawn on) is gone.
int EndQuietly(Display*) { _exit(0); }

}  // namespace

void InstallXErrorHandlers() {
  XSetErrorHandler(NoteError);
  XSetIOErrorHandler(EndQuietly);
}

void WatchWindowForErrors(Window window) { watched = window; }

const XErrorRecord& XErrorsSoFar() { return record; }

}  // namespace kaleidoscope
