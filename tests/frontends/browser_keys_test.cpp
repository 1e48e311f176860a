// Key events of the page turned into the keystrokes the program reads.
#include "frontends/web/browser_keys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kaleidoscope {
namespace {

std::string Scan(int code) { return std::string{'\0', static_cast<char>(code)}; }

struct Case {
  const char* key;
  const char* code;
  KeyModifiers modifiers;
  std::string expected;
};

TEST(BrowserKeys, EveryKeystrokeGivesItsBytes) {
  const std::vector<Case> cases = {
      {"F1", "F1", {}, Scan(59)},
      {"F12", "F12", {}, Scan(134)},
      {"F1", "F1", {.shift = true}, Scan(84)},
      {"F12", "F12", {.ctrl = true}, Scan(138)},
      {"ArrowUp", "ArrowUp", {}, Scan(72)},
      {"ArrowLeft", "ArrowLeft", {.ctrl = true}, Scan(115)},
      {"Clear", "Numpad5", {}, Scan(76)},
      {"Delete", "Delete", {}, Scan(83)},
      {"Cancel", "Pause", {.ctrl = true}, std::string(2, '\0')},  // Ctrl+Break
      {"Pause", "Pause", {.ctrl = true}, std::string(2, '\0')},
      {"Enter", "Enter", {}, "\r"},
      {"Enter", "NumpadEnter", {.ctrl = true}, "\n"},
      {"Escape", "Escape", {}, "\x1b"},
      {"Backspace", "Backspace", {}, "\b"},
      {"Tab", "Tab", {.shift = true}, Scan(15)},
      {"a", "KeyA", {}, "a"},
      {"A", "KeyA", {.shift = true}, "A"},
      {" ", "Space", {}, " "},
      {"7", "Numpad7", {}, "7"},
      {"\u0439", "KeyQ", {}, "\xa9"},  // a Cyrillic layout types code page 866
      {"\u00e9", "Digit2", {}, "2"},   // no such character: the key's own
      {"c", "KeyC", {.ctrl = true}, "\x03"},
      {"\u0441", "KeyC", {.ctrl = true}, "\x03"},  // by the key's place, whatever the layout
      {"[", "BracketLeft", {.ctrl = true}, "\x1b"},
      {"x", "KeyX", {.alt = true}, Scan(45)},
      {"1", "Digit1", {.alt = true}, Scan(120)},
      {"@", "KeyQ", {.ctrl = true, .alt = true}, "@"},  // AltGr types characters
  };
  for (const Case& c : cases) {
    const std::optional<KeyBytes> key = BrowserKeyBytes(c.key, c.code, c.modifiers);
    ASSERT_TRUE(key.has_value()) << c.key << " " << c.code;
    EXPECT_EQ(std::string(key->bytes, key->size), c.expected) << c.key << " " << c.code;
  }
}

TEST(BrowserKeys, KeysThatPutNothingInTheBufferGiveNothing) {
  const std::vector<Case> cases = {
      {"Shift", "ShiftLeft", {.shift = true}, ""},
      {"Control", "ControlRight", {.ctrl = true}, ""},
      {"Alt", "AltLeft", {.alt = true}, ""},
      {"CapsLock", "CapsLock", {}, ""},
      {"Pause", "Pause", {}, ""},
      {"Dead", "Quote", {}, ""},
      {"\u20ac", "Unidentified", {}, ""},  // a character the code page lacks on no letter key
      {"", "", {}, ""},
      {"\xff", "KeyA", {}, ""},  // not UTF-8
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(BrowserKeyBytes(c.key, c.code, c.modifiers).has_value()) << c.key;
  }
}

}  // namespace
}  // namespace kaleidoscope
