// The connection to a Wayland compositor: the globals the front ends use,
// every output with its size and scale as the compositor announces them, and
// the seat's input (frontends/wayland/seat_input.h).
//
//   std::string error;
//   auto display = WaylandDisplay::Connect(error);   // WAYLAND_DISPLAY's compositor
//   if (!display) { std::cerr << error; ... }
//   display->set_output_listener(&listener);         // outputs that come, change and go
//   display->Flush();
//   display->WaitForEvents(16);                      // up to 16 ms, then every event read
//
// Outputs are followed for as long as the connection lasts: one plugged in
// is announced once the compositor has said all about it (its done event), a
// change of its mode or scale likewise, and one unplugged before it is freed.
// A connection that breaks (the compositor ended) calls the lost-connection
// handler, which must not return.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "frontends/wayland/seat_input.h"

struct wl_compositor;
struct wl_display;
struct wl_output;
struct wl_registry;
struct wl_shm;
struct xdg_wm_base;
struct wp_viewporter;
struct zwlr_layer_shell_v1;
struct zxdg_decoration_manager_v1;

namespace kaleidoscope {

struct WaylandOutput {
  uint32_t global_name = 0;  // the registry's name for it
  wl_output* output = nullptr;
  int32_t scale = 1;          // device pixels per surface pixel
  int32_t mode_width_px = 0;  // the current mode, in device pixels
  int32_t mode_height_px = 0;
  bool announced = false;  // its first done event has come
};

// What a front end hears about outputs; each call comes from WaitForEvents or Roundtrip.
class OutputListener {
 public:
  virtual ~OutputListener() = default;
  // A new output, or a change of an announced one's mode or scale.
  virtual void OutputChanged(WaylandOutput& output) = 0;
  // The output is going; it is freed when this returns.
  virtual void OutputRemoved(WaylandOutput& output) = 0;
};

class WaylandDisplay {
 public:
  // Connects and waits until every global and every output is known; null, with the
  // reason in `error`, when there is no compositor or it lacks wl_compositor or wl_shm.
  static std::unique_ptr<WaylandDisplay> Connect(std::string& error);
  ~WaylandDisplay();
  WaylandDisplay(const WaylandDisplay&) = delete;
  WaylandDisplay& operator=(const WaylandDisplay&) = delete;

  wl_display* display() const { return display_; }
  wl_compositor* compositor() const { return compositor_; }
  wl_shm* shm() const { return shm_; }
  // Null where the compositor does not offer them.
  zwlr_layer_shell_v1* layer_shell() const { return layer_shell_; }
  xdg_wm_base* wm_base() const { return wm_base_; }
  zxdg_decoration_manager_v1* decorations() const { return decorations_; }
  wp_viewporter* viewporter() const { return viewporter_; }

  SeatInput& input() { return *input_; }
  const std::vector<std::unique_ptr<WaylandOutput>>& outputs() const { return outputs_; }
  // The announced output with this wl_output, or null.
  WaylandOutput* OutputOf(const wl_output* output) const;

  void set_output_listener(OutputListener* listener) { output_listener_ = listener; }
  // Called when the connection breaks; it must end the program. By default, exit 0.
  void set_lost_connection(void (*lost)()) { lost_ = lost; }

  // Sends every request made so far.
  void Flush();
  // Waits for events up to timeout_ms (0: none, only those already come) and handles
  // every one that has come.
  void WaitForEvents(int timeout_ms);
  // Sends the requests and handles every event up to the compositor's answer to them.
  void Roundtrip();

 private:
  friend struct WaylandDisplayEvents;  // the protocol's callbacks, which reach back here

  WaylandDisplay() = default;
  void Lost();
  void AddGlobal(uint32_t name, const char* interface, uint32_t version);
  void RemoveGlobal(uint32_t name);

  wl_display* display_ = nullptr;
  wl_registry* registry_ = nullptr;
  wl_compositor* compositor_ = nullptr;
  wl_shm* shm_ = nullptr;
  zwlr_layer_shell_v1* layer_shell_ = nullptr;
  xdg_wm_base* wm_base_ = nullptr;
  zxdg_decoration_manager_v1* decorations_ = nullptr;
  wp_viewporter* viewporter_ = nullptr;
  std::unique_ptr<SeatInput> input_ = std::make_unique<SeatInput>();
  std::vector<std::unique_ptr<WaylandOutput>> outputs_;
  OutputListener* output_listener_ = nullptr;
  void (*lost_)() = nullptr;
};

}  // namespace kaleidoscope
