// Everything the program's procedures share of the platform: the graphics
// operations with their screen and pen, and the general services.
//
//   Runtime runtime(frontend);
//   runtime.graphics.SetScreenMode(12);
//   float t = runtime.services.ClockSeconds();
#pragma once

#include "platform/frontend/frontend.h"
#include "platform/graphics/graphics.h"
#include "platform/services/services.h"

namespace kaleidoscope {

struct Runtime {
  explicit Runtime(Frontend& frontend)
      : graphics(frontend), services(frontend, graphics.text_screen()) {}
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  Graphics graphics;
  Services services;
};

}  // namespace kaleidoscope
