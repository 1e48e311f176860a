// The Wayland window's keys: keysyms and modifiers turned into the keystrokes
// the program reads, as the SDL window reads them.
#include <gtest/gtest.h>
#include <xkbcommon/xkbcommon-keysyms.h>

#include <string>

#include "frontends/wayland/wayland_keys.h"

namespace kaleidoscope {
namespace {

using Kind = WaylandKeyAction::Kind;

// The size goes along because a keystroke may hold zero bytes, and a plain C string would end at
// the first.
std::string Bytes(const KeyBytes& key) { return std::string(key.bytes, key.size); }
// Braces give a string of these two characters; in parentheses the zero would be taken as a count
// and the string would come out empty.
std::string Scan(int code) { return std::string{'\0', static_cast<char>(code)}; }

// An empty expected string stands for a press to be ignored, not for a key of no bytes.
struct KeyCase {
  const char* name;
  KeyPress press;
  std::string expected;
};

TEST(WaylandKeys, KeystrokesAsThePcKeyboardGivesThem) {
  // For Ctrl with a letter or '[' the byte expected is the character's low five bits: 'c' is 0x63,
  // giving 3, and '[' is 0x5B, giving 0x1B. The keypad rows set no Num Lock flag; the keysym alone
  // tells them apart. Ctrl+Break is built by count, as a literal of zeros would become an empty
  // string and mean "ignored".
  const KeyCase cases[] = {
      {"letter", {.keysym = XKB_KEY_x}, "x"},
      {"shifted letter", {.keysym = XKB_KEY_X, .shift = true}, "X"},
      {"Cyrillic letter", {.keysym = XKB_KEY_Cyrillic_a}, std::string(1, '\xA0')},
      {"character without a code page byte", {.keysym = XKB_KEY_EuroSign}, ""},
      {"Enter", {.keysym = XKB_KEY_Return}, "\r"},
      {"keypad Enter with Ctrl", {.keysym = XKB_KEY_KP_Enter, .ctrl = true}, "\n"},
      {"Escape", {.keysym = XKB_KEY_Escape}, "\x1b"},
      {"Backspace with Ctrl", {.keysym = XKB_KEY_BackSpace, .ctrl = true}, "\x7f"},
      {"Shift+Tab", {.keysym = XKB_KEY_ISO_Left_Tab, .shift = true}, Scan(15)},
      {"Ctrl+C", {.keysym = XKB_KEY_c, .ctrl = true}, "\x03"},
      {"Ctrl+Shift+A", {.keysym = XKB_KEY_A, .shift = true, .ctrl = true}, "\x01"},
      {"Ctrl+[", {.keysym = XKB_KEY_bracketleft, .ctrl = true}, "\x1b"},
      {"Alt+X", {.keysym = XKB_KEY_x, .alt = true}, Scan(45)},
      {"F1", {.keysym = XKB_KEY_F1}, Scan(59)},
      {"Shift+F1", {.keysym = XKB_KEY_F1, .shift = true}, Scan(84)},
      {"Up", {.keysym = XKB_KEY_Up}, Scan(72)},
      {"keypad without Num Lock", {.keysym = XKB_KEY_KP_Home}, Scan(71)},
      {"keypad with Num Lock", {.keysym = XKB_KEY_KP_7}, "7"},
      {"Ctrl+Break", {.keysym = XKB_KEY_Break, .ctrl = true}, std::string(2, '\0')},
  };
  for (const KeyCase& key : cases) {
    const WaylandKeyAction action = ClassifyKeyPress(key.press);
    if (key.expected.empty()) {
      EXPECT_EQ(action.kind, Kind::kIgnore) << key.name;
    } else {
      // Ends the test on a wrong kind, so bytes are compared only for an action that is a key.
      ASSERT_EQ(action.kind, Kind::kKey) << key.name;
      EXPECT_EQ(Bytes(action.key), key.expected) << key.name;
    }
  }
}

TEST(WaylandKeys, ModifiersAloneAndPauseAreNoKeystrokes) {
  for (const uint32_t keysym : {XKB_KEY_Shift_L, XKB_KEY_Control_R, XKB_KEY_Alt_L,
                                XKB_KEY_ISO_Level3_Shift, XKB_KEY_Pause, XKB_KEY_NoSymbol}) {
    EXPECT_EQ(ClassifyKeyPress({.keysym = keysym}).kind, Kind::kIgnore) << keysym;
  }
}

// Alt decides here: Return without it gives "\r" in the cases above.
TEST(WaylandKeys, AltEnterTogglesFullScreen) {
  EXPECT_EQ(ClassifyKeyPress({.keysym = XKB_KEY_Return, .alt = true}).kind,
            Kind::kToggleFullscreen);
  EXPECT_EQ(ClassifyKeyPress({.keysym = XKB_KEY_KP_Enter, .alt = true}).kind,
            Kind::kToggleFullscreen);
}

}  // namespace
}  // namespace kaleidoscope
