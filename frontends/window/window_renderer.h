// The renderer a window is drawn with, chosen when the first window opens and
// kept. SDL's own choice (OpenGL where it works) where the display has OpenGL
// on a graphics processor, or where SDL_RENDER_DRIVER names a renderer; SDL's
// software renderer, drawing into the window's own surface, where OpenGL
// could only run in software (hardware_opengl.h), and under a limit on the
// address space (ulimit -v or -d): the OpenGL drivers reserve far more address
// space than they use and crash when the reservation fails, where the software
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
