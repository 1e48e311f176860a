// The X front ends' one way to sleep. Between presentations they wait for the
// server: an event (input, a window's change, a lost connection) must wake
// them at once, and otherwise nothing should until the next reading is due.
// Xlib may hold requests in its buffer and events already read in its queue,
// which a plain poll on the connection would not see.
//
//   AwaitServerEvent(display, SleepBefore(clock, target_hundredths, pacer));
//   while (XPending(display) > 0) { XEvent event; XNextEvent(display, &event); }
#pragma once

#include <X11/Xlib.h>

#include <chrono>

namespace kaleidoscope {

// Sends what Xlib holds, then returns at once if events are queued, else when the
// server sends one or `wait` (rounded up to whole milliseconds) has passed.
void AwaitServerEvent(Display* display, std::chrono::nanoseconds wait);

}  // namespace kaleidoscope
