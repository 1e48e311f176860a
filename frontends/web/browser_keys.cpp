#include "frontends/web/browser_keys.h"

#include <array>
#include <utility>

#include "frontends/console/cp866.h"

namespace kaleidoscope {

namespace {

constexpr std::array<std::pair<std::string_view, NamedKey>, 23> kNamedKeys{{
    {"F1", NamedKey::kF1},
    {"F2", NamedKey::kF2},
    {"F3", NamedKey::kF3},
    {"F4", NamedKey::kF4},
    {"F5", NamedKey::kF5},
    {"F6", NamedKey::kF6},
    {"F7", NamedKey::kF7},
    {"F8", NamedKey::kF8},
    {"F9", NamedKey::kF9},
    {"F10", NamedKey::kF10},
    {"F11", NamedKey::kF11},
    {"F12", NamedKey::kF12},
    {"Home", NamedKey::kHome},
    {"ArrowUp", NamedKey::kUp},
    {"PageUp", NamedKey::kPageUp},
    {"ArrowLeft", NamedKey::kLeft},
    {"Clear", NamedKey::kCentre},  // keypad 5 with Num Lock off
    {"ArrowRight", NamedKey::kRight},
    {"End", NamedKey::kEnd},
    {"ArrowDown", NamedKey::kDown},
    {"PageDown", NamedKey::kPageDown},
    {"Insert", NamedKey::kInsert},
    {"Delete", NamedKey::kDelete},
}};

// The one code point of `text`, or nullopt if it is not exactly one.
std::optional<char32_t> SingleCodePoint(std::string_view text) {
  if (text.empty()) return std::nullopt;
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(0);
  std::size_t length = 0;
  char32_t code_point = 0;
  if (lead < 0x80) {
    length = 1;
    code_point = lead;
  } else if ((lead & 0xE0) == 0xC0) {
    length = 2;
    code_point = lead & 0x1Fu;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3;
    code_point = lead & 0x0Fu;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4;
    code_point = lead & 0x07u;
  } else {
    return std::nullopt;
  }
  if (text.size() != length) return std::nullopt;
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return std::nullopt;
    code_point = code_point << 6 | (byte(i) & 0x3Fu);
  }
  return code_point;
}

// The ASCII byte printed on a letter or digit key ("KeyQ", "Digit1"), 0 for other keys.
char PhysicalCharacter(std::string_view code) {
  if (code.size() == 4 && code.starts_with("Key")) return static_cast<char>(code[3] - 'A' + 'a');
  if (code.size() == 6 && code.starts_with("Digit")) return code[5];
  return 0;
}

}  // namespace

std::optional<KeyBytes> BrowserKeyBytes(std::string_view key, std::string_view code,
                                        KeyModifiers modifiers) {
  if (key == "Enter") return CharacterKey(modifiers.ctrl ? 10 : 13);
  if (key == "Escape") return CharacterKey(27);
  if (key == "Backspace") return CharacterKey(modifiers.ctrl ? 127 : 8);
  if (key == "Tab") return modifiers.shift ? ScanCodeKey(15) : CharacterKey(9);
  // Ctrl+Pause is Ctrl+Break, which browsers name Cancel; Pause alone holds the
  // PC and puts nothing in the keyboard buffer.
  if (key == "Cancel" || key == "Pause") {
    return modifiers.ctrl ? std::optional<KeyBytes>(kCtrlBreakKey) : std::nullopt;
  }
  for (const auto& [name, named] : kNamedKeys) {
    if (key == name) return NamedKeyBytes(named, modifiers);
  }
  const std::optional<char32_t> character = SingleCodePoint(key);
  if (!character) return std::nullopt;  // Shift, Dead, CapsLock and the like
  // Ctrl and Alt together are AltGr on most layouts: the key types its character.
  const bool alt_gr = modifiers.ctrl && modifiers.alt;
  const char physical = PhysicalCharacter(code);
  if (modifiers.ctrl && !alt_gr) {
    if (physical >= 'a' && physical <= 'z')
      return CharacterKey(static_cast<uint8_t>(physical - 'a' + 1));
    if (*character == '[') return CharacterKey(27);
    if (*character == '\\') return CharacterKey(28);
    if (*character == ']') return CharacterKey(29);
  }
  if (modifiers.alt && !alt_gr) {
    if (auto alt_key =
            AltCharacterKey(physical != 0 ? static_cast<char32_t>(physical) : *character)) {
      return alt_key;
    }
  }
  if (const int byte = UnicodeToCp866(*character); byte >= 0) {
    return CharacterKey(static_cast<uint8_t>(byte));
  }
  // A character the code page lacks still is a keystroke: the key's own letter stands in.
  if (physical != 0) return CharacterKey(static_cast<uint8_t>(physical));
  return std::nullopt;
}

}  // namespace kaleidoscope
