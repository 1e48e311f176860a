// The keystrokes of a PC keyboard as the program reads them: one byte for a
// key with a character, 0 and a scan code for a key without one. Shared by
// the front ends that turn their own key events into these bytes.
//
//   KeyBytes up = NamedKeyBytes(NamedKey::kUp, {});              // 0, 72
//   KeyBytes f1 = NamedKeyBytes(NamedKey::kF1, {.shift = true});  // 0, 84
//   std::optional<KeyBytes> alt_x = AltCharacterKey('x');          // 0, 45
#pragma once

#include <cstdint>
#include <optional>

#include "platform/frontend/frontend.h"

namespace kaleidoscope {

// The keys that have no character of their own.
enum class NamedKey {
  kF1,
  kF2,
  kF3,
  kF4,
  kF5,
  kF6,
  kF7,
  kF8,
  kF9,
  kF10,
  kF11,
  kF12,
  kHome,
  kUp,
  kPageUp,
  kLeft,
  kCentre,
  kRight,
  kEnd,
  kDown,
  kPageDown,
  kInsert,
  kDelete,
};

struct KeyModifiers {
  bool shift = false;
  bool ctrl = false;
  bool alt = false;
};

// Ctrl+Break: two zero bytes.
inline constexpr KeyBytes kCtrlBreakKey{2, {0, 0}};

constexpr KeyBytes CharacterKey(uint8_t code) { return KeyBytes{1, {static_cast<char>(code), 0}}; }
constexpr KeyBytes ScanCodeKey(uint8_t scan_code) {
  return KeyBytes{2, {0, static_cast<char>(scan_code)}};
}

// The key with the strongest of its modifiers (Alt, then Ctrl, then Shift). Shift
// changes only the function keys.
KeyBytes NamedKeyBytes(NamedKey key, KeyModifiers modifiers);

// Alt with a letter (either case), a digit, '-' or '=': 0 and the key's code; nullopt
// for any other character.
std::optional<KeyBytes> AltCharacterKey(char32_t character);

}  // namespace kaleidoscope
