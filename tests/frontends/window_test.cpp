// The window's own parts: the scale a new window opens with, its title, and key
// events turned into the keystrokes the program reads.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frontends/console/window_title.h"
#include "frontends/picture/window_geometry.h"
#include "frontends/window/sdl_keys.h"

namespace kaleidoscope {
namespace {

std::string Bytes(const KeyBytes& key) { return std::string(key.bytes, key.size); }
// The cast matters for codes above 127, such as F11's 133, which must compare as the same single
// byte the key holds.
std::string Scan(int code) { return std::string{'\0', static_cast<char>(code)}; }

// A scale fits when 640 x 480 times it is within four fifths of the desktop both ways, the limit
// included. For 3840 x 2160 that leaves 3072 x 1728: scale 3 needs 1920 x 1440 and fits, scale 4
// needs 1920 rows and does not.
TEST(WindowGeometry, ScaleForDesktopFitsEightyPercent) {
  EXPECT_EQ(ScaleForDesktop(1920, 1080), 1);  // 1280 x 960 exceeds 864 rows
  EXPECT_EQ(ScaleForDesktop(1920, 1200), 2);  // 960 <= 960
  EXPECT_EQ(ScaleForDesktop(3840, 2160), 3);
  EXPECT_EQ(ScaleForDesktop(800, 600), 1);  // never below 1
  // A desktop of no size leaves room for nothing, yet the scale must still be usable, so 1 is the
  // floor.
  EXPECT_EQ(ScaleForDesktop(0, 0), 1);
}

// The time counts hundredths of a second from midnight: 4'320'100 is 43201 seconds, or 12:00:01.
// Hundredths and random bits appear in the title only when they are not zero.
TEST(WindowTitle, NamesTheWallpaperAsTimeAndRandomBitsTakeIt) {
  EXPECT_EQ(WindowTitle({.reseed_hundredths = 4'320'100, .kept_random_bits = 0}),
            "kaleidoscope \u2014 12:00:01");
  EXPECT_EQ(WindowTitle({4'320'125, 7}), "kaleidoscope \u2014 12:00:01.25, random bits 7");
  EXPECT_EQ(WindowTitle({0, 255}), "kaleidoscope \u2014 00:00:00, random bits 255");
  // The last hundredth of the day, 8'639'999, must stay 23:59:59.99 and not round up to midnight.
  EXPECT_EQ(WindowTitle({kHundredthsPerDay - 1, 0}), "kaleidoscope \u2014 23:59:59.99");
}

struct WindowCase {
  const char* name;
  SDL_Keycode key;
  uint16_t modifiers;
  std::string expected;
};

// SDL gives a keypad key the same keycode whatever Num Lock is, so the modifiers must decide:
// keypad 8 without KMOD_NUM is Up, code 72. The function keys' codes are not one run either: F10
// is 68 but F11 is 133.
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
    // A wrong kind ends the test here, before the bytes of something that is no key are compared.
    ASSERT_EQ(action.kind, WindowKeyAction::Kind::kKey) << c.name;
    EXPECT_EQ(Bytes(action.key), c.expected) << c.name;
  }
}

// These are complete keystrokes at key down and wait for no text. Ctrl with a letter gives the
// letter's low five bits, so 'z', 0x7A, becomes 0x1A, and Shift changes nothing.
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

// Right Alt counts as Alt for Enter, though with a letter it leads to text. Pause is ignored only
// without Ctrl; with it the key is Ctrl+Break, two zero bytes.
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

}  // namespace
}  // namespace kaleidoscope
