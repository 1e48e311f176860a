// A pointer device on the Wayland compositor in WAYLAND_DISPLAY, for the
// scripted tests: a headless compositor's seat has none, so no client would
// hear the pointer that `swaymsg seat - cursor move` moves.
//
//   wayland_pointer hold           add a pointer and keep it until killed
//   wayland_pointer click          press and release the left button
//   wayland_pointer move DX DY     move the pointer by whole pixels
//
// Exits 0 when the request was sent (hold: when killed with SIGTERM), 1 when
// the compositor cannot be reached or has no virtual pointers, 2 on a bad
// command line.
#include <linux/input-event-codes.h>
#include <wayland-client.h>

#include <unistd.h>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "wlr-virtual-pointer-unstable-v1-client-protocol.h"

namespace {

zwlr_virtual_pointer_manager_v1* manager = nullptr;

void Global(void*, wl_registry* registry, uint32_t name, const char* interface, uint32_t) {
  if (std::strcmp(interface, zwlr_virtual_pointer_manager_v1_interface.name) == 0) {
    manager = static_cast<zwlr_virtual_pointer_manager_v1*>(
        wl_registry_bind(registry, name, &zwlr_virtual_pointer_manager_v1_interface, 1));
  }
}
void GlobalRemove(void*, wl_registry*, uint32_t) {}
constexpr wl_registry_listener kRegistry{Global, GlobalRemove};

volatile std::sig_atomic_t stop = 0;
void Stop(int) { stop = 1; }

int Usage() {
  static constexpr char kUsage[] = "usage: wayland_pointer hold | click | move DX DY\n";
  (void)!write(STDERR_FILENO, kUsage, sizeof kUsage - 1);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage();
  const std::string_view command = argv[1];
  if (!(command == "hold" && argc == 2) && !(command == "click" && argc == 2) &&
      !(command == "move" && argc == 4)) {
    return Usage();
  }
  wl_display* display = wl_display_connect(nullptr);
  if (display == nullptr) return 1;
  wl_registry* registry = wl_display_get_registry(display);
  wl_registry_add_listener(registry, &kRegistry, nullptr);
  wl_display_roundtrip(display);
  if (manager == nullptr) return 1;
  zwlr_virtual_pointer_v1* pointer =
      zwlr_virtual_pointer_manager_v1_create_virtual_pointer(manager, nullptr);
  if (command == "hold") {
    std::signal(SIGTERM, Stop);
    std::signal(SIGINT, Stop);
    wl_display_roundtrip(display);
    while (stop == 0 && wl_display_dispatch(display) >= 0) {
    }
  } else if (command == "click") {
    zwlr_virtual_pointer_v1_button(pointer, 0, BTN_LEFT, WL_POINTER_BUTTON_STATE_PRESSED);
    zwlr_virtual_pointer_v1_frame(pointer);
    zwlr_virtual_pointer_v1_button(pointer, 1, BTN_LEFT, WL_POINTER_BUTTON_STATE_RELEASED);
    zwlr_virtual_pointer_v1_frame(pointer);
  } else {
    zwlr_virtual_pointer_v1_motion(pointer, 0, wl_fixed_from_int(std::atoi(argv[2])),
                                   wl_fixed_from_int(std::atoi(argv[3])));
    zwlr_virtual_pointer_v1_frame(pointer);
  }
  wl_display_roundtrip(display);
  zwlr_virtual_pointer_v1_destroy(pointer);
  wl_display_roundtrip(display);
  wl_display_disconnect(display);
  return 0;
}
