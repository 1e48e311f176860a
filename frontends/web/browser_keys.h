// What a key pressed in the page means to the program.
//
//   std::optional<KeyBytes> up = BrowserKeyBytes("ArrowUp", "ArrowUp", {});   // 0, 72
//   BrowserKeyBytes("\u0439", "KeyQ", {});                                     // 1 byte, 0xA9
//   BrowserKeyBytes("Shift", "ShiftLeft", {.shift = true});                    // nullopt
//
// `key` and `code` are a keydown event's KeyboardEvent.key (UTF-8) and .code.
// Plain C++, so that it is tested natively.
#pragma once

#include <optional>
#include <string_view>

#include "frontends/keyboard/pc_keys.h"
#include "platform/frontend/frontend.h"

namespace kaleidoscope {

// The keystroke, or nullopt for a key that puts nothing in the keyboard buffer
// (a modifier alone, Pause, a dead key).
std::optional<KeyBytes> BrowserKeyBytes(std::string_view key, std::string_view code,
                                        KeyModifiers modifiers);

}  // namespace kaleidoscope
