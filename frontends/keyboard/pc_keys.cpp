/*
 * Turns keys pressed with modifiers into the two bytes 0 and a scan code. A key without a
 * character is looked up in a table of four codes per key, and the modifiers choose among them.
 * Alt with a character is found by its place in strings that spell out the keyboard's rows. Both
 * functions end in ScanCodeKey and keep no state.
 */
#include "frontends/keyboard/pc_keys.h"

#include <array>
#include <string_view>

namespace kaleidoscope {

namespace {

struct NamedKeyCodes {
  uint8_t plain, shift, ctrl, alt;
};

// Indexed by NamedKey. Shift with a cursor key gives the plain code.
constexpr std::array<NamedKeyCodes, 23> kNamedKeyCodes{{
    {59, 84, 94, 104},  {60, 85, 95, 105},  {61, 86, 96, 106},    {62, 87, 97, 107},
    {63, 88, 98, 108},  {64, 89, 99, 109},  {65, 90, 100, 110},   {66, 91, 101, 111},
    {67, 92, 102, 112}, {68, 93, 103, 113}, {133, 135, 137, 139}, {134, 136, 138, 140},
    {71, 71, 119, 151}, {72, 72, 141, 152}, {73, 73, 132, 153},   {75, 75, 115, 155},
    {76, 76, 143, 156}, {77, 77, 116, 157}, {79, 79, 117, 159},   {80, 80, 145, 160},
    {81, 81, 118, 161}, {82, 82, 146, 162}, {83, 83, 147, 163},
}};

// The letter rows of the keyboard, each starting at its first scan code.
constexpr std::string_view kTopRow = "qwertyuiop";      // 16
constexpr std::string_view kHomeRow = "asdfghjkl";      // 30
constexpr std::string_view kBottomRow = "zxcvbnm";      // 44
constexpr std::string_view kDigitRow = "1234567890-=";  // 120 with Alt

}  // namespace

KeyBytes NamedKeyBytes(NamedKey key, KeyModifiers modifiers) {
  // The index is not checked, so the table must hold one entry per NamedKey, in the enumeration's
  // order.
  const NamedKeyCodes& codes = kNamedKeyCodes[static_cast<std::size_t>(key)];
  if (modifiers.alt) return ScanCodeKey(codes.alt);
  if (modifiers.ctrl) return ScanCodeKey(codes.ctrl);
  if (modifiers.shift) return ScanCodeKey(codes.shift);
  return ScanCodeKey(codes.plain);
}

std::optional<KeyBytes> AltCharacterKey(char32_t character) {
  if (character >= 'A' && character <= 'Z') character += 'a' - 'A';
  // The narrowing to char must come after this test: U+0171 would be cut to 0x71 and pass for 'q'.
  if (character > 0x7F) return std::nullopt;
  const char c = static_cast<char>(character);
  // Codes run on along a row: 'd' is at position 2 of the home row, so its code is 30 + 2 = 32.
  const auto in_row = [c](std::string_view row, int first) -> std::optional<KeyBytes> {
    const std::size_t at = row.find(c);
    if (at == std::string_view::npos) return std::nullopt;
    return ScanCodeKey(static_cast<uint8_t>(first + static_cast<int>(at)));
  };
  if (auto key = in_row(kTopRow, 16)) return key;
  if (auto key = in_row(kHomeRow, 30)) return key;
  if (auto key = in_row(kBottomRow, 44)) return key;
  return in_row(kDigitRow, 120);
}

}  // namespace kaleidoscope
