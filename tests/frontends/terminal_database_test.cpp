// The terminal database read for a terminal's colours: the system's own
// entries, and entries written here in both formats, in the folders the
// environment names.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "frontends/terminal/terminal_database.h"

namespace kaleidoscope {
namespace {

// The environment the database is found by, set for one test and put back after.
class TerminalDatabase : public ::testing::Test {
 protected:
  void SetUp() override {
    char folder[] = "/tmp/terminfo-test-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    folder_ = folder;
    for (const char* name : {"TERMINFO", "TERMINFO_DIRS", "HOME"}) {
      if (const char* value = std::getenv(name)) saved_.emplace_back(name, value);
      unsetenv(name);
    }
    setenv("HOME", folder_.c_str(), 1);
  }
  void TearDown() override {
    for (const char* name : {"TERMINFO", "TERMINFO_DIRS", "HOME"}) unsetenv(name);
    for (const auto& [name, value] : saved_) setenv(name.c_str(), value.c_str(), 1);
    std::system(("rm -rf " + folder_).c_str());
  }

  // Writes a compiled entry for `name` that holds `numbers` (-1: absent) at
  // FOLDER/SUBFOLDER/NAME; `wide`: 32-bit numbers.
  std::string Write(const std::string& subpath, const std::string& name,
                    const std::vector<int32_t>& numbers, bool wide, std::size_t cut = 0) {
    std::vector<uint8_t> bytes;
    const auto put16 = [&](int value) {
      bytes.push_back(static_cast<uint8_t>(value & 0xFF));
      bytes.push_back(static_cast<uint8_t>((value >> 8) & 0xFF));
    };
    const std::string names = name + "|an entry of the test";
    const int flags = 3;  // an odd count, so that the numbers need a byte of padding
    put16(wide ? 01036 : 0432);
    put16(static_cast<int>(names.size() + 1));
    put16(flags);
    put16(static_cast<int>(numbers.size()));
    put16(0);
    put16(0);
    bytes.insert(bytes.end(), names.begin(), names.end());
    bytes.push_back(0);
    bytes.insert(bytes.end(), flags, 1);
    if (bytes.size() % 2 != 0) bytes.push_back(0);
    for (const int32_t number : numbers) {
      put16(number & 0xFFFF);
      if (wide) put16((number >> 16) & 0xFFFF);
    }
    bytes.resize(bytes.size() - cut);
    const std::string folder = folder_ + "/" + subpath;
    std::system(("mkdir -p " + folder).c_str());
    std::ofstream(folder + "/" + name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    return folder;
  }

  // Numbers 0 to 12 absent, then `colours` for number 13, "colors".
  static std::vector<int32_t> WithColours(int32_t colours) {
    std::vector<int32_t> numbers(13, -1);
    numbers.push_back(colours);
    numbers.push_back(64);  // and one after it
    return numbers;
  }

  std::string folder_;
  std::vector<std::pair<std::string, std::string>> saved_;
};

TEST_F(TerminalDatabase, TheSystemsOwnEntries) {
  EXPECT_EQ(ColoursOfTerminal("vt100"), 0);
  EXPECT_EQ(ColoursOfTerminal("vt220"), 0);
  EXPECT_EQ(ColoursOfTerminal("xterm"), 8);
  EXPECT_EQ(ColoursOfTerminal("linux"), 8);
  for (const char* none : {"no-such-terminal", "", "..", "../v/vt100", "v/vt100"}) {
    EXPECT_EQ(ColoursOfTerminal(none), std::nullopt) << none;
  }
  EXPECT_EQ(ColoursOfTerminal(nullptr), std::nullopt);
}

TEST_F(TerminalDatabase, EntriesInEitherFormatWhereTheEnvironmentSays) {
  setenv("TERMINFO", (folder_ + "/own").c_str(), 1);
  Write("own/t", "test-legacy", WithColours(5), false);
  Write("own/t", "test-wide", WithColours(1 << 24), true);
  Write("own/t", "test-none", std::vector<int32_t>(7, 1), false);  // no number 13 at all
  Write("own/t", "test-absent", WithColours(-1), true);
  Write("own/74", "test-hex", WithColours(88), false);  // 't' is 0x74
  Write("own/t", "test-cut", WithColours(5), false, 3);
  EXPECT_EQ(ColoursOfTerminal("test-legacy"), 5);
  EXPECT_EQ(ColoursOfTerminal("test-wide"), 1 << 24);
  EXPECT_EQ(ColoursOfTerminal("test-none"), 0);
  EXPECT_EQ(ColoursOfTerminal("test-absent"), 0);
  EXPECT_EQ(ColoursOfTerminal("test-hex"), 88);
  EXPECT_EQ(ColoursOfTerminal("test-cut"), std::nullopt);
  // TERMINFO first, then ~/.terminfo, then each of TERMINFO_DIRS, where an empty member
  // is the system's folders.
  Write("own/v", "vt100", WithColours(16), false);
  EXPECT_EQ(ColoursOfTerminal("vt100"), 16);
  unsetenv("TERMINFO");
  EXPECT_EQ(ColoursOfTerminal("vt100"), 0);
  Write(".terminfo/v", "vt100", WithColours(17), false);
  EXPECT_EQ(ColoursOfTerminal("vt100"), 17);
  Write("listed/x", "xterm", WithColours(256), false);
  setenv("TERMINFO_DIRS", (folder_ + "/missing::" + folder_ + "/listed").c_str(), 1);
  EXPECT_EQ(ColoursOfTerminal("xterm"), 8);
  setenv("TERMINFO_DIRS", (folder_ + "/listed:").c_str(), 1);
  EXPECT_EQ(ColoursOfTerminal("xterm"), 256);
  EXPECT_EQ(ColoursOfTerminal("linux"), 8);
}

}  // namespace
}  // namespace kaleidoscope
