#include "frontends/window/window_renderer.h"

#include <sys/resource.h>

#include <string_view>

#include "frontends/window/hardware_opengl.h"

namespace kaleidoscope {

namespace {

bool AddressSpaceLimited() {
  for (const int resource : {RLIMIT_AS, RLIMIT_DATA}) {
    rlimit limit{};
    if (getrlimit(resource, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) return true;
  }
  return false;
}

}  // namespace

SDL_Renderer* CreateWindowRenderer(SDL_Window* window) {
  static const bool software =
      AddressSpaceLimited() ||
      (SDL_GetHint(SDL_HINT_RENDER_DRIVER) == nullptr && !DisplayHasHardwareOpenGL(window));
  if (!software) return SDL_CreateRenderer(window, -1, 0);
  // No OpenGL for the window's own surface either: SDL would open a context to test it
  // (unless SDL_FRAMEBUFFER_ACCELERATION in the environment says otherwise).
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  for (int index = 0; index < SDL_GetNumRenderDrivers(); ++index) {
    SDL_RendererInfo info{};
    if (SDL_GetRenderDriverInfo(index, &info) == 0 && info.name != nullptr &&
        std::string_view(info.name) == "software") {
      // By its index, so that SDL_GetError() keeps the reason it fails.
      return SDL_CreateRenderer(window, index, 0);
    }
  }
  SDL_SetError("no software renderer");
  return nullptr;
}

}  // namespace kaleidoscope
