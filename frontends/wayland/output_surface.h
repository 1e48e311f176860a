// The picture on one output: a surface that covers it, as a layer above or
// below every window (wlr-layer-shell) or as a full-screen window on it
// (xdg-shell, where the compositor has no layer shell), drawn from
// shared-memory buffers at the output's own pixels.
//
//   OutputSurface picture(display, output, CoverRole::kOverlay, FitMode::kCover);
//   picture.PresentIfBehind(screen, palette, version);   // at every presentation
//
// The picture is painted at device pixels, so that an output of scale 2 shows
// the exact picture of its full size rather than one the compositor enlarged:
// the buffer takes the output's scale, or, with the viewporter, the output
// mode's own size (which a fractional scale also gets exactly). A new picture
// is committed only when the program drew something since the last one this
// output showed, the compositor has shown that one (its frame is done) and a
// buffer is free; an output nobody sees (a background under a full-screen
// window) is then asked for nothing until it shows again.
#pragma once

#include <cstdint>

#include "frontends/picture/fit_mode.h"
#include "frontends/picture/fit_painter.h"
#include "frontends/wayland/shm_buffers.h"
#include "frontends/wayland/wayland_display.h"
#include "platform/frontend/palette.h"
#include "platform/frontend/screen.h"

struct wl_callback;
struct wl_surface;
struct wp_viewport;
struct xdg_surface;
struct xdg_toplevel;
struct zwlr_layer_surface_v1;

namespace kaleidoscope {

enum class CoverRole {
  kOverlay,           // above every window, with the keyboard: the screensaver
  kBackground,        // below every window: the live wallpaper
  kFullscreenWindow,  // a full-screen window on the output, where there is no layer shell
};

class OutputSurface {
 public:
  // Makes the surface and asks the compositor for its size; nothing shows before that.
  OutputSurface(WaylandDisplay& display, const WaylandOutput& output, CoverRole role, FitMode fit);
  ~OutputSurface();
  OutputSurface(const OutputSurface&) = delete;
  OutputSurface& operator=(const OutputSurface&) = delete;

  wl_surface* surface() const { return surface_; }
  const WaylandOutput& output() const { return output_; }
  // The compositor will show the surface no more (a layer it closed).
  bool closed() const { return closed_; }

  // The output's mode or scale changed: the next picture is painted for it.
  void OutputChanged() { stale_size_ = true; }

  // Paints and commits the screen when this output shows an older picture than
  // `version` (a number that grows with every new frame) and can take one now.
  void PresentIfBehind(const Screen& screen, const Palette& palette, uint64_t version);

 private:
  friend struct OutputSurfaceEvents;  // the protocol's callbacks, which reach back here

  void Configure(uint32_t width, uint32_t height);
  bool Resize();

  WaylandDisplay& display_;
  const WaylandOutput& output_;
  FitMode fit_;
  wl_surface* surface_ = nullptr;
  zwlr_layer_surface_v1* layer_ = nullptr;
  xdg_surface* xdg_surface_ = nullptr;
  xdg_toplevel* toplevel_ = nullptr;
  wp_viewport* viewport_ = nullptr;
  wl_callback* frame_ = nullptr;  // the last commit's frame, until the compositor shows it
  ShmBuffers buffers_;
  FitPainter painter_;
  // The size the compositor gave, in surface pixels; 0 until the first configure.
  int width_ = 0;
  int height_ = 0;
  int pending_width_ = 0;  // a toplevel's size, until its surface's configure applies it
  int pending_height_ = 0;
  bool configured_ = false;
  bool stale_size_ = true;
  bool closed_ = false;
  uint64_t shown_version_ = 0;
};

}  // namespace kaleidoscope
