// Keystrokes from the bytes a terminal sends in raw mode: characters, control
// codes and the escape sequences of the keys without a character.
//
//   std::vector<KeyBytes> keys;
//   ParseTerminalKeys("a\x1b[A\x03", keys);   // 'a'; 0, 72 (Up); 3 (Ctrl+C)
//
// The bytes of one read are parsed together, since a terminal sends each key's
// sequence at once: an Escape at the end of them is the Escape key.
#pragma once

#include <string_view>
#include <vector>

#include "platform/frontend/frontend.h"

namespace kaleidoscope {

// Appends the keystrokes in `bytes` to `keys`. Sequences of keys the PC keyboard
// lacks (and reports such as focus changes) give none; a character without a code
// page 866 code gives '?'.
void ParseTerminalKeys(std::string_view bytes, std::vector<KeyBytes>& keys);

}  // namespace kaleidoscope
