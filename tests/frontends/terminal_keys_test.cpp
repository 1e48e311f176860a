// Bytes of a raw terminal turned into the keystrokes the program reads.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frontends/terminal/terminal_keys.h"

namespace kaleidoscope {
namespace {

// Takes the length from the key, since a key that starts with a zero byte would come out empty if
// read as a C string.
std::string Bytes(const KeyBytes& key) { return std::string(key.bytes, key.size); }
// The braces list two characters, so the zero is kept as data: Scan(72) is a zero byte and then
// 'H'.
std::string Scan(int code) { return std::string{'\0', static_cast<char>(code)}; }

// Keeps one string per key, so a comparison also checks where keys are divided: "ab" must give
// {"a", "b"}, not {"ab"}.
std::vector<std::string> Parse(std::string_view bytes) {
  std::vector<KeyBytes> keys;
  ParseTerminalKeys(bytes, keys);
  std::vector<std::string> out;
  for (const KeyBytes& key : keys) out.push_back(Bytes(key));
  return out;
}

TEST(TerminalKeys, EscapeSequencesGiveZeroAndTheScanCode) {
  struct Case {
    std::string_view bytes;
    std::string expected;
  };
  // Different sequences may share a code (ESC [ A and ESC O A both give 72), while a modifier
  // changes it: ESC [ D is 75, but ESC [ 1;5D is 115.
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
    // The message leaves out the leading ESC, so that a failure prints readable text instead of
    // sending the terminal a control sequence.
    EXPECT_EQ(Parse(c.bytes), std::vector<std::string>{c.expected}) << c.bytes.substr(1);
  }
}

TEST(TerminalKeys, CharactersAndControlCodes) {
  EXPECT_EQ(Parse("a"), std::vector<std::string>{"a"});
  EXPECT_EQ(Parse("\x03"), std::vector<std::string>{"\x03"});  // Ctrl+C is a key
  EXPECT_EQ(Parse("\r"), std::vector<std::string>{"\r"});
  EXPECT_EQ(Parse("\x7f"), std::vector<std::string>{"\b"});  // Backspace
  // The length is given because a view made from the bare literal would stop at the zero and be
  // empty.
  EXPECT_EQ(Parse(std::string_view("\0", 1)), std::vector<std::string>{Scan(3)});
  EXPECT_EQ(Parse("\x1b"), std::vector<std::string>{"\x1b"});  // Escape alone
  EXPECT_EQ(Parse("\x1b\x1b"), (std::vector<std::string>{"\x1b", "\x1b"}));
  // Two UTF-8 bytes, D0 B9, become the single code page 866 byte A9.
  EXPECT_EQ(Parse("й"), std::vector<std::string>{"\xa9"});
  EXPECT_EQ(Parse("€"), std::vector<std::string>{"?"});  // no code page 866 code
}

TEST(TerminalKeys, OneReadCanHoldSeveralKeys) {
  EXPECT_EQ(Parse("ab\x1b[Ac"), (std::vector<std::string>{"a", "b", Scan(72), "c"}));
  EXPECT_EQ(Parse("\x1b[I\x1b[Ox"), std::vector<std::string>{"x"});  // focus reports give none
  EXPECT_EQ(Parse("\x1b[1;5"), std::vector<std::string>{});          // cut off: dropped
  EXPECT_EQ(Parse("x\xd0"), std::vector<std::string>{"x"});          // half a character
  // Unlike ESC x above, which is one key, this pair gives Escape and the comma separately.
  EXPECT_EQ(Parse("\x1b,"), (std::vector<std::string>{"\x1b", ","}));
}

}  // namespace
}  // namespace kaleidoscope
