/*
 * Runs a screensaver or live wallpaper on Wayland by keeping one OutputSurface per output and
 * feeding them all from one screen and palette. Create checks what the compositor offers,
 * OpenGraphics hooks up the listeners and covers the known outputs, and from then on PollKey and
 * AwaitUntil drive everything: they dispatch Wayland events and present what is due. The callbacks
 * run inside that dispatch, where input merely sets a flag that WaitForEvents acts on afterwards.
 */
#include "frontends/wayland/cover_frontend.h"

#include <wayland-client.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <iostream>
#include <thread>

#include "frontends/console/quiet_termination.h"
#include "frontends/realtime/sleep_before.h"
#include "platform/base/failure.h"

namespace kaleidoscope {

namespace {

constexpr auto kPresentInterval = std::chrono::milliseconds(16);

}  // namespace

std::unique_ptr<CoverFrontend> CoverFrontend::Create(const CoverSettings& settings,
                                                     std::string& error, CoverProblem& problem) {
  // Set before connecting, so that a failed connection and a compositor with neither shell both
  // report it; the wallpaper's case overrides it below.
  problem = CoverProblem::kNoCompositor;
  auto display = WaylandDisplay::Connect(error);
  if (!display) return nullptr;
  if (display->layer_shell() == nullptr) {
    if (settings.mode == CoverMode::kWallpaper) {
      problem = CoverProblem::kUnsupported;
      error =
          "--wallpaper needs a compositor with the layer shell (zwlr_layer_shell_v1, as sway, "
          "Hyprland, river, labwc, Wayfire and KDE Plasma have), which this one does not offer";
      return nullptr;
    }
    if (display->wm_base() == nullptr) {
      error = "the Wayland compositor offers neither the layer shell nor xdg-shell";
      return nullptr;
    }
  }
  problem = CoverProblem::kNone;
  EndQuietlyOnTermination();
  return std::unique_ptr<CoverFrontend>(new CoverFrontend(settings, std::move(display)));
}

// The role is read from display_, as the parameter has been moved from by then; display_ must
// therefore stay declared before role_.
CoverFrontend::CoverFrontend(const CoverSettings& settings, std::unique_ptr<WaylandDisplay> display)
    : settings_(settings),
      clock_(settings.start_hundredths),
      display_(std::move(display)),
      role_(display_->layer_shell() == nullptr   ? CoverRole::kFullscreenWindow
            : settings.mode == CoverMode::kSaver ? CoverRole::kOverlay
                                                 : CoverRole::kBackground),
      pacer_(kPresentInterval) {}

// The surfaces refer to the display, so they go first. The listeners are unset so that the
// display, destroyed after this body, no longer points at a frontend that is half gone.
CoverFrontend::~CoverFrontend() {
  surfaces_.clear();
  display_->set_output_listener(nullptr);
  display_->input().set_listener(nullptr);
}

// Keeps pointers to the screen and palette, which must outlive every later presentation. Only the
// screensaver listens for input, so a click on the wallpaper cannot end it.
bool CoverFrontend::OpenGraphics(const Screen& screen, const Palette& palette) {
  screen_ = &screen;
  palette_ = &palette;
  surfaces_.clear();
  display_->set_output_listener(this);
  if (settings_.mode == CoverMode::kSaver) display_->input().set_listener(this);
  for (const auto& output : display_->outputs()) {
    // An output not yet announced is passed over here; OutputChanged makes a surface for any
    // output that has none.
    if (output->announced) Cover(*output);
  }
  display_->Flush();
  return true;
}

void CoverFrontend::Cover(const WaylandOutput& output) {
  surfaces_.push_back(std::make_unique<OutputSurface>(*display_, output, role_, settings_.fit));
}

void CoverFrontend::OutputChanged(WaylandOutput& output) {
  if (screen_ == nullptr) return;
  // A layer the compositor closed (its output was turned off) is made anew.
  std::erase_if(surfaces_, [](const auto& surface) { return surface->closed(); });
  for (const auto& surface : surfaces_) {
    if (&surface->output() == &output) {
      surface->OutputChanged();
      return;
    }
  }
  Cover(output);
}

// Each surface holds a reference to its output, so it must be dropped before the output itself is
// gone.
void CoverFrontend::OutputRemoved(WaylandOutput& output) {
  std::erase_if(surfaces_,
                [&output](const auto& surface) { return &surface->output() == &output; });
}

// Input is noted in the protocol's callbacks and ends the program once they have
// returned, so that the end never unwinds through the Wayland library.
void CoverFrontend::KeyPressed(const KeyPress&) { input_seen_ = true; }

void CoverFrontend::Clicked() { input_seen_ = true; }

void CoverFrontend::PointerAt(wl_surface* surface, double x, double y, bool entered) {
  if (entered && settings_.mode == CoverMode::kSaver && display_->input().pointer() != nullptr) {
    // No cursor over the screensaver.
    wl_pointer_set_cursor(display_->input().pointer(), display_->input().pointer_serial(), nullptr,
                          0, 0);
  }
  // The first position is only noted, since it comes from the surface appearing under a resting
  // pointer. Distance is measured from there and not from the last event, so slow drift adds up:
  // from (100, 100), a move to (105, 105) is 7.1 pixels and stays within the slack, (106, 106) is
  // 8.5 and ends the program.
  if (pointer_surface_ == nullptr) {
    pointer_surface_ = surface;
    pointer_x_ = x;
    pointer_y_ = y;
    return;
  }
  // On another output's surface, the pointer crossed from one output to the other.
  if (surface != pointer_surface_ ||
      std::hypot(x - pointer_x_, y - pointer_y_) > kPointerSlack_px) {
    input_seen_ = true;
  }
}

void CoverFrontend::WaitForEvents(int timeout_ms) {
  display_->WaitForEvents(timeout_ms);
  if (input_seen_) EndProgramWithCode(0);
}

void CoverFrontend::PresentIfDue() {
  // A layer the compositor closed (its output is going) is let go.
  std::erase_if(surfaces_, [](const auto& surface) { return surface->closed(); });
  // Every surface is asked even when the version stands still, because one may have missed the
  // last frame while waiting for its callback, a free buffer or a new size.
  if (pacer_.ShouldPresent(*screen_, *palette_, false)) ++version_;
  for (const auto& surface : surfaces_) surface->PresentIfBehind(*screen_, *palette_, version_);
  display_->Flush();
}

// Polling also dispatches events and presents, so a program that polls without ever waiting still
// shows its picture and notices input.
KeyBytes CoverFrontend::PollKey() {
  if (screen_ != nullptr) {
    WaitForEvents(0);
    PresentIfDue();
  }
  return {};
}

void CoverFrontend::AwaitUntil(uint32_t hundredths) {
  if (screen_ == nullptr) {
    std::this_thread::sleep_for(clock_.UntilReading(hundredths, kLongestSleep));
    return;
  }
  // Shows what was drawn before the wait begins; the second call below catches a frame that came
  // due, or an output that became ready, during it.
  PresentIfDue();
  const auto wait = SleepBefore(clock_, hundredths, pacer_);
  // Whole milliseconds, rounded up so that the clock reads its target when the wait ends.
  const int wait_ms = static_cast<int>((wait.count() + 999'999) / 1'000'000);
  // The rounding makes 2,500,000 ns a wait of 3 ms, while 0 stays 0 and just dispatches what has
  // arrived.
  WaitForEvents(wait_ms);
  PresentIfDue();
}

void CoverFrontend::ReportFailure(std::string_view message) {
  std::cerr << '\n' << message << '\n' << std::flush;
}

}  // namespace kaleidoscope
