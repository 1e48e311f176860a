// Key events of the window and bytes of a raw terminal, turned into the
// keystrokes the program reads.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/terminal/terminal_keys.h"
#include "platform/window/sdl_keys.h"

namespace kaleidoscope {
namespace {

// The length comes from key.size because a key without a character starts with a zero byte; a
// string built from the pointer alone would end there and come out empty.
std::string Bytes(const KeyBytes& key) { return std::string(key.bytes, key.size); }
// Scan(59) is the two bytes 0 and 59. The cast is required, since a braced list of char does not
// accept an int that is not constant.
std::string Scan(int code) { return std::string{'\0', static_cast<char>(code)}; }

// A std::string holds the expected bytes because they may include zeros, which comparing as a C
// string would cut short.
struct WindowCase {
  const char* name;
  SDL_Keycode key;
  uint16_t modifiers;
  std::string expected;
};

// The modifier can select another code for the same key: F1 gives 59 alone and 84 with Shift, Left
// gives 75 alone and 115 with Ctrl, while Shift leaves Up at 72. Keypad 8 shares the code of Up as
// long as KMOD_NUM is not set. Ctrl+Break is two zero bytes, built with an explicit length because
// a literal would end at the first zero.
TEST(WindowKeys, KeysWithoutACharacterGiveZeroAndTheScanCode) {
  const std::vector<WindowCase> cases = {
      {"F1", SDLK_F1, KMOD_NONE, Scan(59)},
      {"F10", SDLK_F10, KMOD_NONE, Scan(68)},
      {"F11", SDLK_F11, KMOD_NONE, Scan(133)},
      {"F12", SDLK_F12, KMOD_NONE, Scan(134)},
      {"Shift+F1", SDLK_F1, KMOD_LSHIFT, Scan(84)},
      {"Ctrl+F12", SDLK_F12, KMOD_RCTRL, Scan(138)},
      {"Alt+F4", SDLK_F4, KMOD_LALT, Scan(107)},
      {"Home", SDLK_HOME, KMOD_NONE, Scan(71)},
      {"Up", SDLK_UP, KMOD_NONE, Scan(72)},
      {"PgUp", SDLK_PAGEUP, KMOD_NONE, Scan(73)},
      {"Left", SDLK_LEFT, KMOD_NONE, Scan(75)},
      {"Right", SDLK_RIGHT, KMOD_NONE, Scan(77)},
      {"End", SDLK_END, KMOD_NONE, Scan(79)},
      {"Down", SDLK_DOWN, KMOD_NONE, Scan(80)},
      {"PgDn", SDLK_PAGEDOWN, KMOD_NONE, Scan(81)},
      {"Ins", SDLK_INSERT, KMOD_NONE, Scan(82)},
      {"Del", SDLK_DELETE, KMOD_NONE, Scan(83)},
      {"Shift+Up is Up", SDLK_UP, KMOD_LSHIFT, Scan(72)},
      {"Ctrl+Left", SDLK_LEFT, KMOD_LCTRL, Scan(115)},
      {"keypad 8 without Num Lock", SDLK_KP_8, KMOD_NONE, Scan(72)},
      {"keypad 5 without Num Lock", SDLK_KP_5, KMOD_NONE, Scan(76)},
      {"Shift+Tab", SDLK_TAB, KMOD_RSHIFT, Scan(15)},
      {"Alt+X", SDLK_x, KMOD_LALT, Scan(45)},
      {"Alt+Q", SDLK_q, KMOD_LALT, Scan(16)},
      {"Alt+1", SDLK_1, KMOD_LALT, Scan(120)},
      {"Ctrl+Break", SDLK_PAUSE, KMOD_LCTRL, std::string(2, '\0')},
  };
  for (const WindowCase& c : cases) {
    const WindowKeyAction action = ClassifyKeyDown(c.key, c.modifiers);
    // A wrong kind ends the whole test here, so the key bytes are compared only for an action that
    // is a keystroke.
    ASSERT_EQ(action.kind, WindowKeyAction::Kind::kKey) << c.name;
    EXPECT_EQ(Bytes(action.key), c.expected) << c.name;
  }
}

// Ctrl with a letter gives the letter's place in the alphabet: A is 1, C is 3 and Z is 26, or
// 0x1a, and holding Shift as well does not change it. Enter is a carriage return, not a line feed,
// on the keypad too.
TEST(WindowKeys, ControlKeysGiveTheirControlCode) {
  const std::vector<WindowCase> cases = {
      {"Enter", SDLK_RETURN, KMOD_NONE, "\r"},
      {"keypad Enter", SDLK_KP_ENTER, KMOD_NUM, "\r"},
      {"Escape", SDLK_ESCAPE, KMOD_NONE, "\x1b"},
      {"Backspace", SDLK_BACKSPACE, KMOD_NONE, "\b"},
      {"Tab", SDLK_TAB, KMOD_NONE, "\t"},
      {"Ctrl+A", SDLK_a, KMOD_LCTRL, "\x01"},
      {"Ctrl+C", SDLK_c, KMOD_RCTRL, "\x03"},
      {"Ctrl+Z with Shift", SDLK_z, KMOD_LCTRL | KMOD_LSHIFT, "\x1a"},
  };
  for (const WindowCase& c : cases) {
    const WindowKeyAction action = ClassifyKeyDown(c.key, c.modifiers);
    ASSERT_EQ(action.kind, WindowKeyAction::Kind::kKey) << c.name;
    EXPECT_EQ(Bytes(action.key), c.expected) << c.name;
  }
}

// These keys yield kText instead of bytes, with an ASCII fallback of the kind TypedCharacterKey
// takes as its second argument. Right Alt leaves A a text key, whereas left Alt turns letters into
// scan codes. Keypad 7 counts as a digit only with KMOD_NUM; without it the keypad digits act as
// cursor keys.
TEST(WindowKeys, CharacterKeysWaitForTheirTextWithAnAsciiStandIn) {
  struct Case {
    SDL_Keycode key;
    uint16_t modifiers;
    uint8_t fallback;
  };
  for (const Case& c : std::vector<Case>{{SDLK_a, KMOD_NONE, 'a'},
                                         {SDLK_SPACE, KMOD_NONE, ' '},
                                         {SDLK_a, KMOD_RALT, 'a'},  // AltGr types characters
                                         {SDLK_KP_7, KMOD_NUM, '7'},
                                         {SDLK_KP_PLUS, KMOD_NONE, '+'},
                                         {0x0439, KMOD_NONE, 0}}) {  // a Cyrillic layout's key
    const WindowKeyAction action = ClassifyKeyDown(c.key, c.modifiers);
    ASSERT_EQ(action.kind, WindowKeyAction::Kind::kText) << c.key;
    EXPECT_EQ(action.fallback, c.fallback) << c.key;
  }
}

// Both Alt keys count for the fullscreen switch, although right Alt with a letter is left to text
// input. Pause is ignored only without Ctrl, which makes it Ctrl+Break.
TEST(WindowKeys, AltEnterModifiersAndPauseAreNoKeystroke) {
  EXPECT_EQ(ClassifyKeyDown(SDLK_RETURN, KMOD_LALT).kind, WindowKeyAction::Kind::kToggleFullscreen);
  EXPECT_EQ(ClassifyKeyDown(SDLK_RETURN, KMOD_RALT).kind, WindowKeyAction::Kind::kToggleFullscreen);
  for (SDL_Keycode key : {SDLK_LSHIFT, SDLK_RCTRL, SDLK_LALT, SDLK_CAPSLOCK, SDLK_NUMLOCKCLEAR,
                          SDLK_PAUSE, SDLK_LGUI}) {
    EXPECT_EQ(ClassifyKeyDown(key, KMOD_NONE).kind, WindowKeyAction::Kind::kIgnore) << key;
  }
}

TEST(WindowKeys, TypedCharactersGiveCodePage866ElseTheStandIn) {
  EXPECT_EQ(Bytes(*TypedCharacterKey(U'x', 'x')), "x");
  EXPECT_EQ(Bytes(*TypedCharacterKey(U'й', 0)), "\xa9");
  EXPECT_EQ(Bytes(*TypedCharacterKey(U'Ш', 0)), "\x98");
  EXPECT_EQ(Bytes(*TypedCharacterKey(U'é', 'e')), "e");  // no code page 866 code
  EXPECT_FALSE(TypedCharacterKey(U'é', 0).has_value());
}

// Each keystroke becomes one string, so an extended key is a single two-byte element and cannot be
// mistaken for two keys in the comparisons.
std::vector<std::string> Parse(std::string_view bytes) {
  std::vector<KeyBytes> keys;
  ParseTerminalKeys(bytes, keys);
  std::vector<std::string> out;
  for (const KeyBytes& key : keys) out.push_back(Bytes(key));
  return out;
}

// Terminals spell the same key in several ways, and all must agree: F1 arrives as ESC O P, ESC [
// 11 ~ or ESC [ [ A. A number after the semicolon carries the modifier, 2 for Shift and 5 for
// Ctrl, so ESC [ 1 ; 5 D gives 115, the code the window gives for Ctrl+Left. The numbers before
// the tilde have gaps: 15 is F5 but 17 is F6.
TEST(TerminalKeys, EscapeSequencesGiveZeroAndTheScanCode) {
  struct Case {
    std::string_view bytes;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"\x1b[A", Scan(72)},     {"\x1b[B", Scan(80)},     {"\x1b[C", Scan(77)},
      {"\x1b[D", Scan(75)},     {"\x1bOA", Scan(72)},     {"\x1b[H", Scan(71)},
      {"\x1b[F", Scan(79)},     {"\x1b[1~", Scan(71)},    {"\x1b[4~", Scan(79)},
      {"\x1b[2~", Scan(82)},    {"\x1b[3~", Scan(83)},    {"\x1b[5~", Scan(73)},
      {"\x1b[6~", Scan(81)},    {"\x1bOP", Scan(59)},     {"\x1bOS", Scan(62)},
      {"\x1b[11~", Scan(59)},   {"\x1b[15~", Scan(63)},   {"\x1b[17~", Scan(64)},
      {"\x1b[21~", Scan(68)},   {"\x1b[23~", Scan(133)},  {"\x1b[24~", Scan(134)},
      {"\x1b[[A", Scan(59)},    {"\x1b[1;5D", Scan(115)}, {"\x1b[1;2P", Scan(84)},
      {"\x1b[15;5~", Scan(98)}, {"\x1b[Z", Scan(15)},     {"\x1bx", Scan(45)},
      {"\x1b[E", Scan(76)},
  };
  for (const Case& c : cases) {
    // The message leaves out the leading escape byte, so that printing a failure does not send a
    // live control sequence to the terminal.
    EXPECT_EQ(Parse(c.bytes), std::vector<std::string>{c.expected}) << c.bytes.substr(1);
  }
}

TEST(TerminalKeys, CharactersAndControlCodes) {
  EXPECT_EQ(Parse("a"), std::vector<std::string>{"a"});
  EXPECT_EQ(Parse("\x03"), std::vector<std::string>{"\x03"});  // Ctrl+C is a key
  EXPECT_EQ(Parse("\r"), std::vector<std::string>{"\r"});
  EXPECT_EQ(Parse("\x7f"), std::vector<std::string>{"\b"});  // Backspace
  // The view needs its length spelled out, since one made from the literal alone would be empty.
  EXPECT_EQ(Parse(std::string_view("\0", 1)), std::vector<std::string>{Scan(3)});
  EXPECT_EQ(Parse("\x1b"), std::vector<std::string>{"\x1b"});  // Escape alone
  // A second escape byte is a key of its own and does not combine with the first as Alt would.
  EXPECT_EQ(Parse("\x1b\x1b"), (std::vector<std::string>{"\x1b", "\x1b"}));
  EXPECT_EQ(Parse("й"), std::vector<std::string>{"\xa9"});
  EXPECT_EQ(Parse("€"), std::vector<std::string>{"?"});  // no code page 866 code
}

TEST(TerminalKeys, OneReadCanHoldSeveralKeys) {
  // The arrow's three bytes are consumed as a unit, and parsing resumes at the very next byte.
  EXPECT_EQ(Parse("ab\x1b[Ac"), (std::vector<std::string>{"a", "b", Scan(72), "c"}));
  EXPECT_EQ(Parse("\x1b[I\x1b[Ox"), std::vector<std::string>{"x"});  // focus reports give none
  EXPECT_EQ(Parse("\x1b[1;5"), std::vector<std::string>{});          // cut off: dropped
  EXPECT_EQ(Parse("x\xd0"), std::vector<std::string>{"x"});          // half a character
  // Escape before a letter means Alt, as in ESC x, but the comma has no such code here, so both
  // bytes come out as separate keys.
  EXPECT_EQ(Parse("\x1b,"), (std::vector<std::string>{"\x1b", ","}));
}

}  // namespace
}  // namespace kaleidoscope
