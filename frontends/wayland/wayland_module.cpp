/*
 * Fills the exported table with plain functions, so that the program can create, use and delete
 * the front ends through pointers alone.
 */
#include "frontends/wayland/wayland_module.h"

namespace {

using namespace kaleidoscope;

Frontend* CreateCover(const CoverSettings& settings, std::string& error, CoverProblem& problem) {
  // Ownership passes to the caller, who gives it back through Destroy; a failed Create yields
  // null.
  return CoverFrontend::Create(settings, error, problem).release();
}

Frontend* CreateWindow(const WaylandWindowSettings& settings, std::string& error) {
  return WaylandWindowFrontend::Create(settings, error).release();
}

void HoldTextScreen(Frontend* frontend) {
  // The cast is unchecked: only a pointer from CreateWindow may come here.
  static_cast<WaylandWindowFrontend*>(frontend)->HoldTextScreen();
}

void Destroy(Frontend* frontend) { delete frontend; }

}  // namespace

// The module exports this symbol only (its version script hides the rest).
extern "C"
    [[gnu::visibility("default")]] const kaleidoscope::WaylandModule kaleidoscope_wayland_module{
        .create_cover = CreateCover,
        .create_window = CreateWindow,
        .hold_text_screen = HoldTextScreen,
        .destroy = Destroy};
