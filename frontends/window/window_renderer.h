// The renderer a window is drawn with. Usually SDL's own choice (OpenGL where
// it works). Under a limit on the address space (ulimit -v or -d) it is SDL's
// software renderer instead: the OpenGL drivers reserve far more address space
// than they use and crash when the reservation fails, where the software
// renderer reports running out of memory as an error ("Out of memory").
//
//   SDL_Renderer* renderer = CreateWindowRenderer(window);
//   if (renderer == nullptr) Report(SDL_GetError());
#pragma once

#include <SDL.h>

namespace kaleidoscope {

// nullptr on failure, with SDL_GetError() saying why.
SDL_Renderer* CreateWindowRenderer(SDL_Window* window);

}  // namespace kaleidoscope
