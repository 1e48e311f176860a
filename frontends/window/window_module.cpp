/*
 * Wraps the window front end in four plain functions and exports their addresses as one constant
 * table, so a caller that finds that symbol reaches the class through pointers alone.
 */
#include "frontends/window/window_module.h"

#include "frontends/window/window_frontend.h"

namespace {

using kaleidoscope::Frontend;
using kaleidoscope::WindowFrontend;
using kaleidoscope::WindowSettings;

bool DisplayAvailable() { return WindowFrontend::DisplayAvailable(); }

Frontend* Create(const WindowSettings& settings) { return new WindowFrontend(settings); }

void HoldTextScreen(Frontend* frontend) {
  // The cast is unchecked, so it holds only for a pointer that Create returned.
  static_cast<WindowFrontend*>(frontend)->HoldTextScreen();
}

void Destroy(Frontend* frontend) { delete frontend; }

}  // namespace

// The module exports this symbol only (its version script hides the rest).
extern "C"
    [[gnu::visibility("default")]] const kaleidoscope::WindowModule kaleidoscope_window_module{
        DisplayAvailable, Create, HoldTextScreen, Destroy};
