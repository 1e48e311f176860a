// What the window asks of X11 directly, where SDL leaves it short; on any
// other window system both calls leave it to SDL.
//
//   if (!ManagerMakesFullScreen(window)) CoverTheDisplayOurselves(window);
//   SetWindowTitle(window, "kaleidoscope \u2014 12:00:01");
//
// A kiosk started by xinit, or a bare X server, has no window manager: a
// request for full screen goes unanswered and the window keeps its size, so
// the front end covers the screen itself instead. And SDL converts a title
// through the C library's locale, which a program that never sets one has as
// ASCII: a title beyond it would keep the last ASCII one where window managers
// read it (_NET_WM_NAME), so that property is written as UTF-8 here.
#pragma once

#include <SDL.h>

#include <string>

namespace kaleidoscope {

// False only on X11 without a window manager that announces full screen windows
// (_NET_WM_STATE_FULLSCREEN among what _NET_SUPPORTED names, from a manager whose
// check window is there); true on any other window system. Never fails.
bool ManagerMakesFullScreen(SDL_Window* window);

// Sets the title, UTF-8; on X11 also as _NET_WM_NAME, and as WM_NAME in Latin-1 with
// other characters as '-'. Never fails.
void SetWindowTitle(SDL_Window* window, const std::string& utf8);

}  // namespace kaleidoscope
