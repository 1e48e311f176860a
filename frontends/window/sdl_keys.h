// What a key pressed in the window means to the program.
//
//   WindowKeyAction action = ClassifyKeyDown(event.key.keysym.sym, event.key.keysym.mod);
//   if (action.kind == WindowKeyAction::Kind::kKey) keys.push_back(action.key);
//
// A key with a character is taken from the text the window system makes of it
// (so any keyboard layout works); its key-down only says text is coming and
// which ASCII byte stands in when the character has no code page 866 code.
#pragma once

#include <SDL_keycode.h>

#include <cstdint>
#include <optional>

#include "platform/frontend/frontend.h"

namespace kaleidoscope {

struct WindowKeyAction {
  enum class Kind {
    kIgnore,            // no keystroke: a modifier alone, a key the PC keyboard lacks
    kKey,               // `key` is the keystroke
    kText,              // the character follows as text; `fallback` stands in for it
    kToggleFullscreen,  // Alt+Enter, which the program never sees
  };
  Kind kind = Kind::kIgnore;
  KeyBytes key;
  uint8_t fallback = 0;  // kText: the key's ASCII byte, 0 if it has none
};

// What a key-down of `key` with SDL's `modifiers` (KMOD_ bits) means: a keystroke of
// its own (Enter, Escape, the arrows and F keys, Ctrl or left Alt with a letter, ...),
// text to wait for (the other keys with a character), Alt+Enter's toggle, or nothing.
WindowKeyAction ClassifyKeyDown(SDL_Keycode key, uint16_t modifiers);

// The keystroke for one typed character: its code page 866 byte, else `fallback`;
// nullopt when neither exists.
std::optional<KeyBytes> TypedCharacterKey(char32_t character, uint8_t fallback);

}  // namespace kaleidoscope
