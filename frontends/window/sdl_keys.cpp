/*
 * Turns an SDL key-down into a keystroke, a promise of text, a full screen toggle or nothing.
 * ClassifyKeyDown tries its cases in a fixed order, from single control keys through named and
 * keypad keys to keys with a character, and the first match wins. For text it returns only a
 * fallback byte, which the caller keeps and hands to TypedCharacterKey with the character that
 * arrives later. Nothing is remembered here between calls.
 */
#include "frontends/window/sdl_keys.h"

#include "frontends/console/cp866.h"
#include "frontends/keyboard/pc_keys.h"

namespace kaleidoscope {

namespace {

using Kind = WindowKeyAction::Kind;

WindowKeyAction Keystroke(KeyBytes key) { return {Kind::kKey, key, 0}; }
WindowKeyAction Text(uint8_t fallback) { return {Kind::kText, {}, fallback}; }

std::optional<NamedKey> NamedKeyFor(SDL_Keycode key, bool num_lock) {
  if (key >= SDLK_F1 && key <= SDLK_F12) {
    // Needs NamedKey to list the F keys in a row, as SDL does: F5 is kF1 + 4.
    return static_cast<NamedKey>(static_cast<int>(NamedKey::kF1) + (key - SDLK_F1));
  }
  switch (key) {
    case SDLK_HOME:
      return NamedKey::kHome;
    case SDLK_UP:
      return NamedKey::kUp;
    case SDLK_PAGEUP:
      return NamedKey::kPageUp;
    case SDLK_LEFT:
      return NamedKey::kLeft;
    case SDLK_RIGHT:
      return NamedKey::kRight;
    case SDLK_END:
      return NamedKey::kEnd;
    case SDLK_DOWN:
      return NamedKey::kDown;
    case SDLK_PAGEDOWN:
      return NamedKey::kPageDown;
    case SDLK_INSERT:
      return NamedKey::kInsert;
    case SDLK_DELETE:
      return NamedKey::kDelete;
    default:
      break;
  }
  // With Num Lock on the keypad types digits instead.
  if (num_lock) return std::nullopt;
  switch (key) {
    case SDLK_KP_7:
      return NamedKey::kHome;
    case SDLK_KP_8:
      return NamedKey::kUp;
    case SDLK_KP_9:
      return NamedKey::kPageUp;
    case SDLK_KP_4:
      return NamedKey::kLeft;
    case SDLK_KP_5:
      return NamedKey::kCentre;
    case SDLK_KP_6:
      return NamedKey::kRight;
    case SDLK_KP_1:
      return NamedKey::kEnd;
    case SDLK_KP_2:
      return NamedKey::kDown;
    case SDLK_KP_3:
      return NamedKey::kPageDown;
    case SDLK_KP_0:
      return NamedKey::kInsert;
    case SDLK_KP_PERIOD:
      return NamedKey::kDelete;
    default:
      return std::nullopt;
  }
}

// The ASCII byte a keypad key types with Num Lock on, 0 if none.
uint8_t KeypadCharacter(SDL_Keycode key) {
  // SDL numbers the keypad 1 to 9 and then 0, so 0 has its own case below; keypad 7 gives '1' + 6.
  if (key >= SDLK_KP_1 && key <= SDLK_KP_9) return static_cast<uint8_t>('1' + (key - SDLK_KP_1));
  switch (key) {
    case SDLK_KP_0:
      return '0';
    case SDLK_KP_PERIOD:
      return '.';
    case SDLK_KP_DIVIDE:
      return '/';
    case SDLK_KP_MULTIPLY:
      return '*';
    case SDLK_KP_MINUS:
      return '-';
    case SDLK_KP_PLUS:
      return '+';
    default:
      return 0;
  }
}

}  // namespace

WindowKeyAction ClassifyKeyDown(SDL_Keycode key, uint16_t modifiers) {
  const KeyModifiers held{.shift = (modifiers & KMOD_SHIFT) != 0,
                          .ctrl = (modifiers & KMOD_CTRL) != 0,
                          .alt = (modifiers & KMOD_ALT) != 0};
  // Right Alt is AltGr on most layouts: it types characters.
  const bool left_alt = (modifiers & KMOD_LALT) != 0;
  switch (key) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      // Tested before Ctrl, so Ctrl+Alt+Enter toggles too.
      if (held.alt) return {Kind::kToggleFullscreen, {}, 0};
      return Keystroke(CharacterKey(held.ctrl ? 10 : 13));
    case SDLK_ESCAPE:
      return Keystroke(CharacterKey(27));
    case SDLK_BACKSPACE:
      return Keystroke(CharacterKey(held.ctrl ? 127 : 8));
    case SDLK_TAB:
      return Keystroke(held.shift ? ScanCodeKey(15) : CharacterKey(9));
    case SDLK_PAUSE:
      // Pause alone holds the PC and puts nothing in the keyboard buffer.
      return held.ctrl ? Keystroke(kCtrlBreakKey) : WindowKeyAction{};
    default:
      break;
  }
  // Must precede the character test below: SDL's Delete is keycode 127, which would pass there as
  // a character.
  if (auto named = NamedKeyFor(key, (modifiers & KMOD_NUM) != 0)) {
    return Keystroke(NamedKeyBytes(*named, held));
  }
  // Keypad keycodes carry the scan code bit and would be dropped by the next test. With Num Lock
  // off, only the four operators get this far.
  if (const uint8_t keypad = KeypadCharacter(key); keypad != 0) return Text(keypad);
  // A key with a character has that character's code point as its keycode; the others have the
  // scan code bit set.
  const bool has_character = key >= SDLK_SPACE && (key & SDLK_SCANCODE_MASK) == 0;
  if (!has_character) return {};
  // A key beyond ASCII, such as a Cyrillic letter, gets 0, meaning no fallback.
  const uint8_t ascii = key < 0x7F ? static_cast<uint8_t>(key) : 0;
  if (held.ctrl && !held.alt) {
    // Ctrl+A to Ctrl+Z become 1 to 26, so Ctrl+C is 3.
    if (key >= SDLK_a && key <= SDLK_z)
      return Keystroke(CharacterKey(static_cast<uint8_t>(key - SDLK_a + 1)));
    if (key == SDLK_LEFTBRACKET) return Keystroke(CharacterKey(27));
    if (key == SDLK_BACKSLASH) return Keystroke(CharacterKey(28));
    if (key == SDLK_RIGHTBRACKET) return Keystroke(CharacterKey(29));
  }
  if (left_alt) {
    // A key without an Alt keystroke falls through and is treated as text.
    if (auto alt_key = AltCharacterKey(static_cast<char32_t>(key))) return Keystroke(*alt_key);
  }
  return Text(ascii);
}

std::optional<KeyBytes> TypedCharacterKey(char32_t character, uint8_t fallback) {
  // A negative code means code page 866 lacks the character: a euro sign typed with the E key
  // comes out as the fallback 'e'.
  const int code = UnicodeToCp866(character);
  if (code >= 0) return CharacterKey(static_cast<uint8_t>(code));
  if (fallback != 0) return CharacterKey(fallback);
  return std::nullopt;
}

}  // namespace kaleidoscope
