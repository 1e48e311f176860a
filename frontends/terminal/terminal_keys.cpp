/*
 * Turns the bytes of one read into key codes, walking them once with a position that the helpers
 * move past what they used. ParseTerminalKeys looks at the byte there and, after an ESC, at the
 * one following it to choose between a plain character, a control sequence, an ESC O key, Alt with
 * a character and the Escape key itself. Nothing is kept between calls, so a sequence split over
 * two reads is not joined here.
 */
#include "frontends/terminal/terminal_keys.h"

#include <algorithm>
#include <cstdint>
#include <optional>

#include "frontends/console/cp866.h"
#include "frontends/keyboard/pc_keys.h"
#include "frontends/keyboard/utf8_decoder.h"

namespace kaleidoscope {

namespace {

constexpr uint8_t kEscape = 0x1B;

// xterm's modifier parameter: 1 + (1 shift, 2 alt, 4 ctrl).
KeyModifiers ModifiersFromParameter(int parameter) {
  // The bits are the parameter less one: 6 gives 5, which is shift and ctrl. A parameter left out
  // arrives as 0 and means no modifiers, as 1 does.
  const int bits = parameter > 1 ? parameter - 1 : 0;
  return KeyModifiers{.shift = (bits & 1) != 0, .ctrl = (bits & 4) != 0, .alt = (bits & 2) != 0};
}

// Relies on kF1 to kF12 being consecutive in NamedKey.
NamedKey FunctionKey(int n) {  // n from 1 to 12
  return static_cast<NamedKey>(static_cast<int>(NamedKey::kF1) + n - 1);
}

// Serves both the ESC [ and the ESC O sequences, so either form of an arrow gives the same key.
std::optional<NamedKey> NamedKeyForFinal(char final_byte) {
  switch (final_byte) {
    case 'A':
      return NamedKey::kUp;
    case 'B':
      return NamedKey::kDown;
    case 'C':
      return NamedKey::kRight;
    case 'D':
      return NamedKey::kLeft;
    case 'E':
      return NamedKey::kCentre;
    case 'F':
      return NamedKey::kEnd;
    case 'H':
      return NamedKey::kHome;
    case 'P':
      return NamedKey::kF1;
    case 'Q':
      return NamedKey::kF2;
    case 'R':
      return NamedKey::kF3;
    case 'S':
      return NamedKey::kF4;
    default:
      return std::nullopt;
  }
}

std::optional<NamedKey> NamedKeyForTilde(int code) {
  switch (code) {
    case 1:
    case 7:
      return NamedKey::kHome;
    case 2:
      return NamedKey::kInsert;
    case 3:
      return NamedKey::kDelete;
    case 4:
    case 8:
      return NamedKey::kEnd;
    case 5:
      return NamedKey::kPageUp;
    case 6:
      return NamedKey::kPageDown;
    // The codes skip 16 and 22, so the offset grows by one after each gap: 15 is F5, 17 is F6, 21
    // is F10 and 23 is F11.
    case 11:
    case 12:
    case 13:
    case 14:
    case 15:
      return FunctionKey(code - 10);
    case 17:
    case 18:
    case 19:
    case 20:
    case 21:
      return FunctionKey(code - 11);
    case 23:
    case 24:
      return FunctionKey(code - 12);
    default:
      return std::nullopt;
  }
}

KeyBytes CharacterFor(char32_t character) {
  const int code = UnicodeToCp866(character);
  return CharacterKey(static_cast<uint8_t>(code >= 0 ? code : '?'));
}

// One key starting at bytes[at] (not an escape sequence), advancing `at`.
std::optional<KeyBytes> PlainKey(std::string_view bytes, std::size_t& at) {
  const auto byte = static_cast<uint8_t>(bytes[at]);
  if (byte == 0x7F) {  // the terminal's Backspace
    ++at;
    return CharacterKey(8);
  }
  if (byte == 0) {  // Ctrl+Space, Ctrl+@
    ++at;
    return ScanCodeKey(3);
  }
  const auto character = NextCodePoint(bytes, at);
  if (!character) {  // an incomplete character at the end of the read
    // Moving to the end drops the partial character and lets the caller's loop finish.
    at = bytes.size();
    return std::nullopt;
  }
  return CharacterFor(*character);
}

// A control sequence after "ESC [", from `at` (just past the '['); advances `at`.
std::optional<KeyBytes> ControlSequence(std::string_view bytes, std::size_t& at) {
  // The Linux console's F1-F5: ESC [ [ A to E.
  if (at < bytes.size() && bytes[at] == '[') {
    if (at + 1 >= bytes.size()) {
      at = bytes.size();
      return std::nullopt;
    }
    const char letter = bytes[at + 1];
    // Both bytes are used up even when the letter is no function key, so that it is not taken for
    // a typed character.
    at += 2;
    if (letter >= 'A' && letter <= 'E') return NamedKeyBytes(FunctionKey(letter - 'A' + 1), {});
    return std::nullopt;
  }
  int parameters[2] = {0, 0};
  int count = 0;
  while (at < bytes.size()) {
    const auto byte = static_cast<uint8_t>(bytes[at]);
    if (byte >= '0' && byte <= '9') {
      // Digits past the second parameter are skipped, and the cap of 1000 keeps a long run of them
      // from overflowing the int.
      if (count < 2) parameters[count] = std::min(parameters[count] * 10 + (byte - '0'), 1000);
    } else if (byte == ';') {
      ++count;
    } else if (byte >= 0x20 && byte <= 0x3F) {
      // other parameter and intermediate bytes carry nothing we use
    } else {
      break;
    }
    ++at;
  }
  if (at >= bytes.size()) return std::nullopt;  // cut off: dropped
  const char final_byte = bytes[at++];
  if (final_byte == 'Z') return ScanCodeKey(15);  // Shift+Tab
  // The modifiers come second in both forms: ESC [ 1 ; 5 A leaves {1, 5}, which is Ctrl+Up, and
  // ESC [ 3 ; 5 ~ is Ctrl+Delete.
  const KeyModifiers modifiers = ModifiersFromParameter(parameters[1]);
  if (final_byte == '~') {
    if (auto key = NamedKeyForTilde(parameters[0])) return NamedKeyBytes(*key, modifiers);
    return std::nullopt;
  }
  if (auto key = NamedKeyForFinal(final_byte)) return NamedKeyBytes(*key, modifiers);
  return std::nullopt;
}

}  // namespace

void ParseTerminalKeys(std::string_view bytes, std::vector<KeyBytes>& keys) {
  std::size_t at = 0;
  while (at < bytes.size()) {
    if (static_cast<uint8_t>(bytes[at]) != kEscape) {
      if (auto key = PlainKey(bytes, at)) keys.push_back(*key);
      continue;
    }
    ++at;
    // A second ESC is left in place, to start a sequence of its own in the next round.
    if (at >= bytes.size() || static_cast<uint8_t>(bytes[at]) == kEscape) {
      keys.push_back(CharacterKey(kEscape));
      continue;
    }
    if (bytes[at] == '[') {
      ++at;
      if (auto key = ControlSequence(bytes, at)) keys.push_back(*key);
      continue;
    }
    // An O with nothing after it is no keypad sequence and goes on to the Alt case below.
    if (bytes[at] == 'O' && at + 1 < bytes.size()) {
      const char final_byte = bytes[at + 1];
      at += 2;
      if (final_byte == 'M') {
        keys.push_back(CharacterKey(13));  // keypad Enter
      } else if (auto key = NamedKeyForFinal(final_byte)) {
        keys.push_back(NamedKeyBytes(*key, {}));
      }
      continue;
    }
    // Escape before a character is how terminals send Alt with it.
    std::size_t after = at;
    const auto character = NextCodePoint(bytes, after);
    if (character) {
      if (auto alt_key = AltCharacterKey(*character)) {
        keys.push_back(*alt_key);
        at = after;
        continue;
      }
    }
    // Only the ESC is used up; what follows it is parsed as a key of its own in the next round.
    keys.push_back(CharacterKey(kEscape));
  }
}

}  // namespace kaleidoscope
