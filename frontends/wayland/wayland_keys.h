// What a key pressed in the Wayland window means to the program, from its
// keysym and the character the keymap makes of it (any layout works), as the
// SDL window reads its keys (frontends/window/sdl_keys.h).
//
//   WaylandKeyAction action = ClassifyKeyPress({.keysym = XKB_KEY_Return, .alt = true});
//   // kToggleFullscreen
#pragma once

#include <cstdint>

#include "frontends/wayland/seat_input.h"
#include "platform/frontend/frontend.h"

namespace kaleidoscope {

struct WaylandKeyAction {
  enum class Kind {
    kIgnore,            // no keystroke: a modifier alone, a key the PC keyboard lacks
    kKey,               // `key` is the keystroke
    kToggleFullscreen,  // Alt+Enter, which the program never sees
  };
  Kind kind = Kind::kIgnore;
  KeyBytes key;
};

// Enter, Escape, the arrows and F keys, Ctrl or Alt with a letter as the PC keyboard
// gives them; any other key with a character as its code page 866 byte (its ASCII
// byte where it has none); a key without either, nothing.
WaylandKeyAction ClassifyKeyPress(const KeyPress& press);

}  // namespace kaleidoscope
