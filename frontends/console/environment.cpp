/*
 * Reads the process environment afresh at each call, and counts a variable set to nothing as
 * unset.
 */
#include "frontends/console/environment.h"

#include <cstdlib>

namespace kaleidoscope {

bool IsSet(const char* variable) {
  const char* value = std::getenv(variable);
  return value != nullptr && *value != '\0';
}

bool WindowSystemNamed() {
  return IsSet("SDL_VIDEODRIVER") || IsSet("DISPLAY") || IsSet("WAYLAND_DISPLAY");
}

}  // namespace kaleidoscope
