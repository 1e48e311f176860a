/*
 * Turns one key press into an action for the window by trying the most specific meaning first.
 * ClassifyKeyPress handles keys with fixed codes, then keys NamedKeyFor recognises, then Ctrl and
 * Alt combinations, and last the character itself as a code page 866 or ASCII byte. The order
 * matters, since the first match returns. No state is kept between presses.
 */
#include "frontends/wayland/wayland_keys.h"

#include <xkbcommon/xkbcommon.h>

#include <optional>

#include "frontends/console/cp866.h"
#include "frontends/keyboard/pc_keys.h"

namespace kaleidoscope {

namespace {

using Kind = WaylandKeyAction::Kind;

WaylandKeyAction Keystroke(KeyBytes key) { return {Kind::kKey, key}; }

// The keypad's keysyms already say whether Num Lock makes them digits.
std::optional<NamedKey> NamedKeyFor(uint32_t keysym) {
  // Relies on F1 to F12 being consecutive in both enumerations: F3 is two past XKB_KEY_F1, so it
  // becomes kF1 + 2.
  if (keysym >= XKB_KEY_F1 && keysym <= XKB_KEY_F12) {
    return static_cast<NamedKey>(static_cast<int>(NamedKey::kF1) +
                                 static_cast<int>(keysym - XKB_KEY_F1));
  }
  switch (keysym) {
    case XKB_KEY_Home:
    case XKB_KEY_KP_Home:
      return NamedKey::kHome;
    case XKB_KEY_Up:
    case XKB_KEY_KP_Up:
      return NamedKey::kUp;
    case XKB_KEY_Prior:
    case XKB_KEY_KP_Prior:
      return NamedKey::kPageUp;
    case XKB_KEY_Left:
    case XKB_KEY_KP_Left:
      return NamedKey::kLeft;
    case XKB_KEY_KP_Begin:
      return NamedKey::kCentre;
    case XKB_KEY_Right:
    case XKB_KEY_KP_Right:
      return NamedKey::kRight;
    case XKB_KEY_End:
    case XKB_KEY_KP_End:
      return NamedKey::kEnd;
    case XKB_KEY_Down:
    case XKB_KEY_KP_Down:
      return NamedKey::kDown;
    case XKB_KEY_Next:
    case XKB_KEY_KP_Next:
      return NamedKey::kPageDown;
    case XKB_KEY_Insert:
    case XKB_KEY_KP_Insert:
      return NamedKey::kInsert;
    case XKB_KEY_Delete:
    case XKB_KEY_KP_Delete:
      return NamedKey::kDelete;
    default:
      return std::nullopt;
  }
}

}  // namespace

WaylandKeyAction ClassifyKeyPress(const KeyPress& press) {
  const KeyModifiers held{.shift = press.shift, .ctrl = press.ctrl, .alt = press.alt};
  switch (press.keysym) {
    case XKB_KEY_Return:
    case XKB_KEY_KP_Enter:
      // Tested before Ctrl, so Ctrl+Alt+Enter toggles full screen as well.
      if (held.alt) return {Kind::kToggleFullscreen, {}};
      return Keystroke(CharacterKey(held.ctrl ? 10 : 13));
    case XKB_KEY_Escape:
      return Keystroke(CharacterKey(27));
    case XKB_KEY_BackSpace:
      return Keystroke(CharacterKey(held.ctrl ? 127 : 8));
    // Keymaps commonly report Shift+Tab as ISO_Left_Tab, so both keysyms share this case and Shift
    // alone decides between scan code and character.
    case XKB_KEY_Tab:
    case XKB_KEY_ISO_Left_Tab:
      return Keystroke(held.shift ? ScanCodeKey(15) : CharacterKey(9));
    case XKB_KEY_Pause:
    case XKB_KEY_Break:
      // Pause alone holds the PC and puts nothing in the keyboard buffer.
      return held.ctrl ? Keystroke(kCtrlBreakKey) : WaylandKeyAction{};
    default:
      break;
  }
  if (auto named = NamedKeyFor(press.keysym)) return Keystroke(NamedKeyBytes(*named, held));
  // The letter the key shows without Ctrl: Ctrl turns the character into a control code.
  const uint32_t plain = xkb_keysym_to_lower(press.keysym);
  // With Alt held too, this block is passed over and the press is looked up as an Alt key below.
  if (held.ctrl && !held.alt) {
    // Letters count from 1: Ctrl+C is 'c' - 'a' + 1 = 3. Lowering the keysym first gives
    // Ctrl+Shift+C the same 3.
    if (plain >= XKB_KEY_a && plain <= XKB_KEY_z)
      return Keystroke(CharacterKey(static_cast<uint8_t>(plain - XKB_KEY_a + 1)));
    if (plain == XKB_KEY_bracketleft) return Keystroke(CharacterKey(27));
    if (plain == XKB_KEY_backslash) return Keystroke(CharacterKey(28));
    if (plain == XKB_KEY_bracketright) return Keystroke(CharacterKey(29));
  }
  const char32_t character = xkb_keysym_to_utf32(press.keysym);
  // A keysym without a character, such as a lone modifier, converts to 0 and is ignored here.
  if (character < U' ' || character == 0x7F) return {};
  if (held.alt) {
    // An Alt combination without a code of its own falls through and types its plain character.
    if (auto alt_key = AltCharacterKey(character)) return Keystroke(*alt_key);
  }
  const int code = UnicodeToCp866(character);
  if (code >= 0) return Keystroke(CharacterKey(static_cast<uint8_t>(code)));
  // A negative code means code page 866 lacks the character; beyond ASCII there is then no byte to
  // send.
  if (character < 0x7F) return Keystroke(CharacterKey(static_cast<uint8_t>(character)));
  return {};
}

}  // namespace kaleidoscope
