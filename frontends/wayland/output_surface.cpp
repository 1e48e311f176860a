/*
 * Shows the program's screen on one output through a Wayland surface with either a layer or a
 * full-screen window role. The constructor commits without a buffer, the compositor answers with a
 * configure event, and only then does PresentIfBehind begin to attach pictures. Callbacks just
 * record state (size, closing, a finished frame); buffers are resized and painted in
 * PresentIfBehind, which the owner must keep calling, since a picture put off is not retried by
 * itself.
 */
#include "frontends/wayland/output_surface.h"

#include <wayland-client.h>

#include <algorithm>
#include <new>

#include "frontends/picture/presentable_window.h"
#include "viewporter-client-protocol.h"
#include "wlr-layer-shell-unstable-v1-client-protocol.h"
#include "xdg-shell-client-protocol.h"

namespace kaleidoscope {

namespace {

constexpr char kNamespace[] = "kaleidoscope";

}  // namespace

// The listener tables Wayland calls through. Each listener is registered with the OutputSurface as
// its data pointer, which Of casts back, so the object must stay at one address until its
// destructor has destroyed the protocol objects.
struct OutputSurfaceEvents {
  static OutputSurface& Of(void* data) { return *static_cast<OutputSurface*>(data); }

  static void LayerConfigure(void* data, zwlr_layer_surface_v1* layer, uint32_t serial,
                             uint32_t width, uint32_t height) {
    // The acknowledgement has to precede the commit that answers this configure; it does, as
    // painting waits for a later PresentIfBehind.
    zwlr_layer_surface_v1_ack_configure(layer, serial);
    Of(data).Configure(width, height);
  }
  // Sets a flag only: the owner erases closed surfaces later, outside this object's own callback.
  static void LayerClosed(void* data, zwlr_layer_surface_v1*) { Of(data).closed_ = true; }
  static constexpr zwlr_layer_surface_v1_listener kLayer{LayerConfigure, LayerClosed};

  // The toplevel's size comes first, then the surface's configure that applies it.
  static void ToplevelConfigure(void* data, xdg_toplevel*, int32_t width, int32_t height,
                                wl_array*) {
    OutputSurface& surface = Of(data);
    // Zero means the client may choose, which Configure handles. A negative size is raised to
    // that, as the cast to unsigned in SurfaceConfigure would make it enormous.
    surface.pending_width_ = std::max(width, 0);
    surface.pending_height_ = std::max(height, 0);
  }
  static void ToplevelClose(void* data, xdg_toplevel*) { Of(data).closed_ = true; }
  static void ConfigureBounds(void*, xdg_toplevel*, int32_t, int32_t) {}
  static void WmCapabilities(void*, xdg_toplevel*, wl_array*) {}
  static constexpr xdg_toplevel_listener kToplevel{ToplevelConfigure, ToplevelClose,
                                                   ConfigureBounds, WmCapabilities};
  static void SurfaceConfigure(void* data, xdg_surface* surface, uint32_t serial) {
    xdg_surface_ack_configure(surface, serial);
    OutputSurface& output_surface = Of(data);
    output_surface.Configure(static_cast<uint32_t>(output_surface.pending_width_),
                             static_cast<uint32_t>(output_surface.pending_height_));
  }
  static constexpr xdg_surface_listener kXdgSurface{SurfaceConfigure};

  // A frame callback fires once. Clearing frame_ lets the next picture through and keeps the
  // destructor from destroying the callback a second time.
  static void FrameDone(void* data, wl_callback* callback, uint32_t) {
    OutputSurface& surface = Of(data);
    wl_callback_destroy(callback);
    surface.frame_ = nullptr;
  }
  static constexpr wl_callback_listener kFrame{FrameDone};
};

OutputSurface::OutputSurface(WaylandDisplay& display, const WaylandOutput& output, CoverRole role,
                             FitMode fit)
    : display_(display), output_(output), fit_(fit) {
  surface_ = wl_compositor_create_surface(display.compositor());
  if (display.viewporter() != nullptr) {
    viewport_ = wp_viewporter_get_viewport(display.viewporter(), surface_);
  }
  if (role == CoverRole::kFullscreenWindow) {
    xdg_surface_ = xdg_wm_base_get_xdg_surface(display.wm_base(), surface_);
    xdg_surface_add_listener(xdg_surface_, &OutputSurfaceEvents::kXdgSurface, this);
    toplevel_ = xdg_surface_get_toplevel(xdg_surface_);
    xdg_toplevel_add_listener(toplevel_, &OutputSurfaceEvents::kToplevel, this);
    xdg_toplevel_set_title(toplevel_, kNamespace);
    xdg_toplevel_set_app_id(toplevel_, kNamespace);
    xdg_toplevel_set_fullscreen(toplevel_, output.output);
  } else {
    const bool overlay = role == CoverRole::kOverlay;
    layer_ = zwlr_layer_shell_v1_get_layer_surface(
        display.layer_shell(), surface_, output.output,
        overlay ? ZWLR_LAYER_SHELL_V1_LAYER_OVERLAY : ZWLR_LAYER_SHELL_V1_LAYER_BACKGROUND,
        kNamespace);
    zwlr_layer_surface_v1_add_listener(layer_, &OutputSurfaceEvents::kLayer, this);
    // The whole output, over any panel's reserved edge.
    zwlr_layer_surface_v1_set_anchor(
        layer_, ZWLR_LAYER_SURFACE_V1_ANCHOR_TOP | ZWLR_LAYER_SURFACE_V1_ANCHOR_BOTTOM |
                    ZWLR_LAYER_SURFACE_V1_ANCHOR_LEFT | ZWLR_LAYER_SURFACE_V1_ANCHOR_RIGHT);
    // Zero leaves both sides to the compositor, which the protocol allows only with opposite edges
    // anchored, as set above.
    zwlr_layer_surface_v1_set_size(layer_, 0, 0);
    zwlr_layer_surface_v1_set_exclusive_zone(layer_, -1);
    zwlr_layer_surface_v1_set_keyboard_interactivity(
        layer_, overlay ? ZWLR_LAYER_SURFACE_V1_KEYBOARD_INTERACTIVITY_EXCLUSIVE
                        : ZWLR_LAYER_SURFACE_V1_KEYBOARD_INTERACTIVITY_NONE);
  }
  // The first commit carries no buffer: it asks for the size.
  wl_surface_commit(surface_);
}

// Objects built on the surface go before it: the protocol wants the toplevel destroyed before its
// xdg_surface, and the role before the wl_surface.
OutputSurface::~OutputSurface() {
  if (frame_ != nullptr) wl_callback_destroy(frame_);
  buffers_.Release();
  if (viewport_ != nullptr) wp_viewport_destroy(viewport_);
  if (layer_ != nullptr) zwlr_layer_surface_v1_destroy(layer_);
  if (toplevel_ != nullptr) xdg_toplevel_destroy(toplevel_);
  if (xdg_surface_ != nullptr) xdg_surface_destroy(xdg_surface_);
  wl_surface_destroy(surface_);
}

void OutputSurface::Configure(uint32_t width, uint32_t height) {
  // A size left to the client: the output's, in surface pixels.
  const int scale = std::max(output_.scale, 1);
  // With a 3840-pixel mode at scale 2, a width left open becomes 1920.
  const int width_px = width > 0 ? static_cast<int>(width) : output_.mode_width_px / scale;
  const int height_px = height > 0 ? static_cast<int>(height) : output_.mode_height_px / scale;
  // A configure that repeats the old size keeps the buffers and painter; only a changed one has
  // Resize replace them.
  if (width_px != width_ || height_px != height_) stale_size_ = true;
  width_ = width_px;
  height_ = height_px;
  configured_ = true;
  // The new size is shown at once, whatever the program draws.
  shown_version_ = 0;
}

// The buffer's device pixels: the output mode's with a viewport where the surface covers
// the output (a fractional scale included), else the surface's at the output's scale.
bool OutputSurface::Resize() {
  // The output's scale is a whole number, so a fractional one shows up as a mode smaller than
  // surface times scale. A 2560 x 1440 mode with a 1707 x 960 surface at scale 2 lies between 1707
  // x 960 and 3414 x 1920, so the buffer takes the mode's size and the viewport maps it to the
  // surface. A 1920 x 1080 mode turned on its side, with a 1080 x 1920 surface, fails the test and
  // uses the surface's size times the scale.
  const int scale = std::max(output_.scale, 1);
  int device_width = width_ * scale;
  int device_height = height_ * scale;
  int buffer_scale = scale;
  const bool covers_output = output_.mode_width_px >= width_ && output_.mode_height_px >= height_ &&
                             output_.mode_width_px <= device_width &&
                             output_.mode_height_px <= device_height;
  if (viewport_ != nullptr && covers_output) {
    device_width = output_.mode_width_px;
    device_height = output_.mode_height_px;
    buffer_scale = 1;
    wp_viewport_set_destination(viewport_, width_, height_);
  } else if (viewport_ != nullptr) {
    // Minus one on both sides unsets the destination, so that one set for an earlier size does not
    // go on stretching the buffer.
    wp_viewport_set_destination(viewport_, -1, -1);
  }
  // On this return stale_size_ stays true, so the next presentation tries again.
  if (device_width <= 0 || device_height <= 0 || !PresentableWindow(device_width, device_height)) {
    return false;
  }
  if (!buffers_.Resize(display_.shm(), device_width, device_height)) throw std::bad_alloc();
  // The buffer scale, like the viewport's destination, is pending state that takes effect with the
  // commit in PresentIfBehind, together with the first buffer of the new size.
  wl_surface_set_buffer_scale(surface_, buffer_scale);
  painter_ = FitPainter(device_width, device_height, fit_);
  stale_size_ = false;
  return true;
}

void OutputSurface::PresentIfBehind(const Screen& screen, const Palette& palette,
                                    uint64_t version) {
  // A buffer may not be attached before the first configure, and a frame still pending means the
  // compositor has not yet asked for another picture.
  if (!configured_ || closed_ || frame_ != nullptr) return;
  // A stale size forces a repaint of an unchanged version; this also gives a new surface its first
  // picture.
  if (shown_version_ == version && !stale_size_) return;
  if (stale_size_ && !Resize()) return;
  ShmBuffer* buffer = buffers_.Free();
  if (buffer == nullptr) return;  // both still read; the compositor's release comes soon
  painter_.Paint(screen, palette, buffer->pixels);
  // From the commit on the compositor may read these pixels, so they must not be painted over
  // until it releases the buffer.
  buffer->busy = true;
  wl_surface_attach(surface_, buffer->buffer, 0, 0);
  wl_surface_damage_buffer(surface_, 0, 0, buffers_.width_px(), buffers_.height_px());
  // The request belongs to the commit that follows, so it has to be made before it.
  frame_ = wl_surface_frame(surface_);
  wl_callback_add_listener(frame_, &OutputSurfaceEvents::kFrame, this);
  wl_surface_commit(surface_);
  // Recorded only after a commit; each early return above leaves the surface behind, to be tried
  // again at the next call.
  shown_version_ = version;
}

}  // namespace kaleidoscope
