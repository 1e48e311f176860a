/*
 * Connects to the compositor, binds the globals the front ends need and keeps the list of outputs
 * in step with it. Events arrive through libwayland's dispatch, in Connect, WaitForEvents or
 * Roundtrip, and the static callbacks pass them to the WaylandDisplay given as their user data. An
 * output collects its mode and scale until its done event, and only then is it announced. Any
 * failure of the connection after Connect ends in Lost, which does not return, so the code after
 * such a check may assume a working connection.
 */
#include "frontends/wayland/wayland_display.h"

#include <poll.h>
#include <unistd.h>
#include <wayland-client.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "viewporter-client-protocol.h"
#include "wlr-layer-shell-unstable-v1-client-protocol.h"
#include "xdg-decoration-unstable-v1-client-protocol.h"
#include "xdg-shell-client-protocol.h"

namespace kaleidoscope {

namespace {

// The versions this program speaks: each global is bound at the lower of this and
// what the compositor offers.
constexpr uint32_t kCompositorVersion = 4;
// Version 2 brings the scale and done events, version 3 the release request.
constexpr uint32_t kOutputVersion = 3;
constexpr uint32_t kLayerShellVersion = 4;
constexpr uint32_t kWmBaseVersion = 2;

// Asking for more than the compositor offers is a protocol error that ends the connection, hence
// the lower of the two: offered 6 and wanted 4 binds 4, offered 3 binds 3.
void* Bind(wl_registry* registry, uint32_t name, const wl_interface* interface, uint32_t offered,
           uint32_t wanted) {
  return wl_registry_bind(registry, name, interface, std::min(offered, wanted));
}

// Ends at once, without running destructors or exit handlers.
void ExitQuietly() { _exit(0); }

// The compositor takes a program that does not answer its pings for hung, so events must be
// dispatched regularly.
void Ping(void*, xdg_wm_base* base, uint32_t serial) { xdg_wm_base_pong(base, serial); }
constexpr xdg_wm_base_listener kWmBaseListener{Ping};

}  // namespace

struct WaylandDisplayEvents {
  static WaylandDisplay& Of(void* data) { return *static_cast<WaylandDisplay*>(data); }

  // Finds outputs that are not yet announced too, unlike OutputOf: mode and scale come before the
  // first done event.
  static WaylandOutput* Find(WaylandDisplay& display, const wl_output* output) {
    for (const auto& known : display.outputs_) {
      if (known->output == output) return known.get();
    }
    return nullptr;
  }

  static void Global(void* data, wl_registry*, uint32_t name, const char* interface,
                     uint32_t version) {
    Of(data).AddGlobal(name, interface, version);
  }
  static void GlobalRemove(void* data, wl_registry*, uint32_t name) { Of(data).RemoveGlobal(name); }
  static constexpr wl_registry_listener kRegistry{Global, GlobalRemove};

  static void Geometry(void*, wl_output*, int32_t, int32_t, int32_t, int32_t, int32_t, const char*,
                       const char*, int32_t) {}
  static void Mode(void* data, wl_output* output, uint32_t flags, int32_t width, int32_t height,
                   int32_t) {
    WaylandOutput* known = Find(Of(data), output);
    // An output may list modes it is not using; only the current one gives its size.
    if (known == nullptr || (flags & WL_OUTPUT_MODE_CURRENT) == 0) return;
    known->mode_width_px = width;
    known->mode_height_px = height;
  }
  // Closes a batch of changes, so the listener sees mode and scale together, not half updated. It
  // comes again after each later change.
  static void Done(void* data, wl_output* output) {
    WaylandDisplay& display = Of(data);
    WaylandOutput* known = Find(display, output);
    if (known == nullptr) return;
    known->announced = true;
    if (display.output_listener_ != nullptr) display.output_listener_->OutputChanged(*known);
  }
  static void Scale(void* data, wl_output* output, int32_t factor) {
    // Keeps the scale at 1 or more, so a factor of 0 becomes 1.
    if (WaylandOutput* known = Find(Of(data), output)) known->scale = std::max(factor, 1);
  }
  // Bound at version 3: the name and description events of version 4 never come.
  static constexpr wl_output_listener kOutput{Geometry, Mode, Done, Scale, nullptr, nullptr};
};

std::unique_ptr<WaylandDisplay> WaylandDisplay::Connect(std::string& error) {
  const char* name = std::getenv("WAYLAND_DISPLAY");
  wl_display* connection = wl_display_connect(nullptr);
  // The variable only chooses the wording: unset or empty gives the second message, otherwise the
  // name is quoted.
  if (connection == nullptr) {
    error = name != nullptr && *name != '\0'
                ? std::string("cannot connect to the Wayland compositor ") + name
                : std::string("WAYLAND_DISPLAY is not set");
    return nullptr;
  }
  std::unique_ptr<WaylandDisplay> display(new WaylandDisplay());
  display->display_ = connection;
  display->registry_ = wl_display_get_registry(connection);
  wl_registry_add_listener(display->registry_, &WaylandDisplayEvents::kRegistry, display.get());
  // The globals, then what the outputs and the seat say of themselves.
  if (wl_display_roundtrip(connection) < 0 || wl_display_roundtrip(connection) < 0) {
    error = "the Wayland compositor closed the connection";
    return nullptr;
  }
  // Only these two are required; the other globals may stay null. Returning null here destroys the
  // display, which also closes the connection.
  if (display->compositor_ == nullptr || display->shm_ == nullptr) {
    error = "the Wayland compositor offers no wl_compositor or wl_shm";
    return nullptr;
  }
  // Comes after the second trip, so a keyboard the seat already had is not taken for a new one.
  display->input_->StartedUp();
  return display;
}

// Everything bound is released before the connection closes.
WaylandDisplay::~WaylandDisplay() {
  for (const auto& output : outputs_) wl_output_release(output->output);
  outputs_.clear();
  // Reset by hand because members are destroyed after this body, when the connection its seat
  // objects need would be gone.
  input_.reset();
  if (viewporter_ != nullptr) wp_viewporter_destroy(viewporter_);
  if (decorations_ != nullptr) zxdg_decoration_manager_v1_destroy(decorations_);
  if (wm_base_ != nullptr) xdg_wm_base_destroy(wm_base_);
  if (layer_shell_ != nullptr) zwlr_layer_shell_v1_destroy(layer_shell_);
  if (shm_ != nullptr) wl_shm_destroy(shm_);
  if (compositor_ != nullptr) wl_compositor_destroy(compositor_);
  if (registry_ != nullptr) wl_registry_destroy(registry_);
  if (display_ != nullptr) wl_display_disconnect(display_);
}

// Runs for each global, at start-up and whenever one appears later. For those held in a single
// pointer the first offer wins and repeats are ignored; outputs are all kept.
void WaylandDisplay::AddGlobal(uint32_t name, const char* interface, uint32_t version) {
  // A string_view makes the comparisons below compare text, not addresses.
  const std::string_view kind(interface);
  if (kind == wl_compositor_interface.name && compositor_ == nullptr) {
    compositor_ = static_cast<wl_compositor*>(
        Bind(registry_, name, &wl_compositor_interface, version, kCompositorVersion));
  } else if (kind == wl_shm_interface.name && shm_ == nullptr) {
    shm_ = static_cast<wl_shm*>(Bind(registry_, name, &wl_shm_interface, version, 1));
  } else if (kind == zwlr_layer_shell_v1_interface.name && layer_shell_ == nullptr) {
    layer_shell_ = static_cast<zwlr_layer_shell_v1*>(
        Bind(registry_, name, &zwlr_layer_shell_v1_interface, version, kLayerShellVersion));
  } else if (kind == xdg_wm_base_interface.name && wm_base_ == nullptr) {
    wm_base_ = static_cast<xdg_wm_base*>(
        Bind(registry_, name, &xdg_wm_base_interface, version, kWmBaseVersion));
    xdg_wm_base_add_listener(wm_base_, &kWmBaseListener, this);
  } else if (kind == zxdg_decoration_manager_v1_interface.name && decorations_ == nullptr) {
    decorations_ = static_cast<zxdg_decoration_manager_v1*>(
        Bind(registry_, name, &zxdg_decoration_manager_v1_interface, version, 1));
  } else if (kind == wp_viewporter_interface.name && viewporter_ == nullptr) {
    viewporter_ =
        static_cast<wp_viewporter*>(Bind(registry_, name, &wp_viewporter_interface, version, 1));
  } else if (kind == wl_seat_interface.name) {
    input_->Bind(registry_, name, version);
  } else if (kind == wl_output_interface.name && version >= 2) {
    auto output = std::make_unique<WaylandOutput>();
    output->global_name = name;
    output->output = static_cast<wl_output*>(
        Bind(registry_, name, &wl_output_interface, version, kOutputVersion));
    // The listener gets the display, not the output, so its callbacks look the output up by its
    // wl_output. Its events are dispatched later, when it is already in the list.
    wl_output_add_listener(output->output, &WaylandDisplayEvents::kOutput, this);
    outputs_.push_back(std::move(output));
  }
}

// The registry gives just the number, so it is matched against outputs alone; the removal of
// another kind of global changes nothing here.
void WaylandDisplay::RemoveGlobal(uint32_t name) {
  const auto gone = std::find_if(outputs_.begin(), outputs_.end(), [name](const auto& output) {
    return output->global_name == name;
  });
  if (gone == outputs_.end()) return;
  // An output that goes before its first done event was not made known, so its removal is not
  // reported either. The listener runs before the release, while the object is still usable.
  if ((*gone)->announced && output_listener_ != nullptr) output_listener_->OutputRemoved(**gone);
  wl_output_release((*gone)->output);
  outputs_.erase(gone);
}

WaylandOutput* WaylandDisplay::OutputOf(const wl_output* output) const {
  for (const auto& known : outputs_) {
    if (known->output == output && known->announced) return known.get();
  }
  return nullptr;
}

// Exits even if the handler returns, since callers carry on as if the connection were intact.
void WaylandDisplay::Lost() {
  if (lost_ != nullptr) lost_();
  ExitQuietly();
}

void WaylandDisplay::Flush() {
  // A full socket buffer (EAGAIN) drains as the compositor reads; the next flush sends
  // the rest.
  if (wl_display_flush(display_) < 0 && errno != EAGAIN) Lost();
}

void WaylandDisplay::WaitForEvents(int timeout_ms) {
  // Events already read but not yet handled come first, without waiting.
  while (wl_display_prepare_read(display_) != 0) {
    // prepare_read refuses while events are queued, so they are dispatched until it succeeds. From
    // then on a read is announced, and it must end in exactly one read_events or cancel_read.
    if (wl_display_dispatch_pending(display_) < 0) Lost();
  }
  // Sent before waiting: otherwise the compositor might not have the requests whose answers are
  // awaited, and the wait would run to its timeout.
  Flush();
  pollfd connection{wl_display_get_fd(display_), POLLIN, 0};
  const int ready = poll(&connection, 1, timeout_ms);
  // Hang-up and error count as readable, so that the read fails and reports the broken connection.
  if (ready > 0 && (connection.revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
    if (wl_display_read_events(display_) < 0) Lost();
  } else {
    // Reached on a timeout, and when a signal interrupts the poll; the wait may then be shorter
    // than timeout_ms.
    wl_display_cancel_read(display_);
  }
  // read_events only queues what it reads; the callbacks run here.
  if (wl_display_dispatch_pending(display_) < 0) Lost();
}

// Blocks until the compositor answers, with no timeout, and runs callbacks meanwhile, so listeners
// may be called from inside it.
void WaylandDisplay::Roundtrip() {
  if (wl_display_roundtrip(display_) < 0) Lost();
}

}  // namespace kaleidoscope
