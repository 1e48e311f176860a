// Kaleidoscope added to XScreenSaver's list of screensavers: in the layouts the
// settings dialog and the app-defaults file write, with every other byte kept.
#include "app/setup/xscreensaver_settings.h"

#include <gtest/gtest.h>

#include <string>

namespace kaleidoscope {
namespace {

// Most tests add this command without a folder; the entries they look for may still have a path or
// other options.
constexpr char kCommand[] = "kaleidoscope --root";
// The entry line the dialog would write for kCommand, up to its \n.
constexpr char kEntry[] = "\t\t\t\tkaleidoscope --root\t\t\t    \\n";

TEST(XScreenSaverSettingsTest, AddsOneEntryLastAndKeepsEverythingElse) {
  struct Case {
    const char* name;
    std::string before;
    std::string after;
  };
  // In these literals \\n is a backslash and an n, which end an entry within the value, while \\\n
  // is a backslash before a real line break, which continues the value on the next line. A last
  // entry without its \n is given one before the new entry follows. Whatever came after the old
  // last entry, such as a tab and a continued blank line, then comes after the new one.
  const Case cases[] = {
      {"the dialog's file",
       "timeout:\t0:05:00\n"
       "programs:\t\t\t\t\t\t\t\t      \\\n"
       "\t\t\t\tmaze --root\t\t\t\t    \\n\\\n"
       "- GL: \t\t\t\tsuperquadrics --root\t\t\t    \\n\\\n"
       "\n"
       "selected:\t1\n",
       "timeout:\t0:05:00\n"
       "programs:\t\t\t\t\t\t\t\t      \\\n"
       "\t\t\t\tmaze --root\t\t\t\t    \\n\\\n"
       "- GL: \t\t\t\tsuperquadrics --root\t\t\t    \\n\\\n" +
           std::string(kEntry) + "\\\n" +
           "\n"
           "selected:\t1\n"},
      {"a list that ends on its last \\n", "programs: \\\n  maze --root \\n\n",
       "programs: \\\n  maze --root \\n\\\n" + std::string(kEntry) + "\n"},
      {"a last entry without \\n, at the end of the file", "programs: maze --root",
       "programs: maze --root \\n\\\n" + std::string(kEntry)},
      {"a last entry without \\n, then a line that goes on",
       "programs: maze --root\t\\\n\nmode: one\n",
       "programs: maze --root \\n\\\n" + std::string(kEntry) + "\t\\\n\nmode: one\n"},
      {"an empty list", "programs:\nmode: one\n",
       "programs:\t\\\n" + std::string(kEntry) + "\nmode: one\n"},
      {"another program of a similar name", "Programs: kaleidoscope-x --root \\n\n",
       "Programs: kaleidoscope-x --root \\n\\\n" + std::string(kEntry) + "\n"},
  };
  for (const Case& c : cases) {
    // A name that merely begins with the program's, such as kaleidoscope-x, does not count as the
    // program, so that case still expects an addition.
    const auto edit = AddToPrograms(c.before, kCommand);
    ASSERT_TRUE(edit) << c.name;
    EXPECT_EQ(edit->change, ProgramsChange::kAdded) << c.name;
    EXPECT_EQ(edit->text, c.after) << c.name;
    // Added once, it is there: the same edit again changes nothing.
    const auto again = AddToPrograms(edit->text, kCommand);
    ASSERT_TRUE(again) << c.name;
    EXPECT_EQ(again->change, ProgramsChange::kNone) << c.name;
    EXPECT_EQ(again->text, edit->text) << c.name;
  }
}

TEST(XScreenSaverSettingsTest, FindsTheProgramHoweverItsEntryIsWritten) {
  // The command passed below is in /opt/bin, yet all of these count as present: other options,
  // another folder, a visual and a quoted title in front, or -root with no space before the \n.
  // The last one also has a turned-off entry before it and the name in a comment.
  const char* const chosen[] = {
      "programs: kaleidoscope --root --draw-time 5 \\n\n",
      "programs: \\\n  maze --root \\n\\\n  /usr/local/bin/kaleidoscope --root \\n\\\n\n",
      "programs: \\\n  GL: \"Hexagons\" kaleidoscope --root \\n\n",
      "# kaleidoscope in a comment\nprograms: \\\n"
      "\t- maze --root \\n\\\n\t kaleidoscope -root\\n\n",
  };
  for (const char* settings : chosen) {
    const auto edit = AddToPrograms(settings, "/opt/bin/kaleidoscope --root");
    ASSERT_TRUE(edit) << settings;
    EXPECT_EQ(edit->change, ProgramsChange::kNone) << settings;
  }
}

TEST(XScreenSaverSettingsTest, TurnsOnAProgramLeftOut) {
  // Both entries are turned off by a leading '-', and only the first is to be turned on.
  const std::string before =
      "programs: \\\n"
      "-\t\t\t\tkaleidoscope --root\t\t\t    \\n\\\n"
      "- GL:\t\t\t\tkaleidoscope --root --draw-time 3 \\n\\\n\n";
  const auto edit = AddToPrograms(before, kCommand);
  ASSERT_TRUE(edit);
  EXPECT_EQ(edit->change, ProgramsChange::kEnabled);
  std::string after = before;
  // The first '-' in the text is the first entry's mark. It becomes a space and is not erased, so
  // the columns stay as they were and the second entry keeps its mark.
  after[before.find('-')] = ' ';
  EXPECT_EQ(edit->text, after);
}

TEST(XScreenSaverSettingsTest, NoListOfItsOwn) {
  EXPECT_FALSE(AddToPrograms("", kCommand));
  // Lines that begin with # or ! are comments, so a list named in one is not found.
  EXPECT_FALSE(AddToPrograms("timeout: 0:10:00\n# programs: maze\n! programs: qix\n", kCommand));
  // "programs" inside another setting's continued value is no setting of its own.
  EXPECT_FALSE(AddToPrograms("textLiteral: a \\\nprograms: b\n", kCommand));
}

TEST(XScreenSaverSettingsTest, ProgramsOfTheAppDefaults) {
  const std::string defaults =
      "! comment\n"
      "*timeout:\t\t0:10:00\n"
      "*programs:\t\t\t\t\t\t\t\t      \\\n"
      "\t\t\t\tmaze --root\t\t\t\t    \\n\\\n"
      "- GL: \t\t\t\tsquirtorus --root\t\t\t    \\n\n"
      "*dateFormat:\t%H:%M\n";
  // The result loses the leading '*' but keeps the value byte for byte. It stops at the first line
  // that does not end in a backslash, so dateFormat stays out.
  EXPECT_EQ(ProgramsSetting(defaults),
            "programs:\t\t\t\t\t\t\t\t      \\\n"
            "\t\t\t\tmaze --root\t\t\t\t    \\n\\\n"
            "- GL: \t\t\t\tsquirtorus --root\t\t\t    \\n\n");
  // The class name before the dot is dropped just as '*' is, and a missing final line break is
  // added.
  EXPECT_EQ(ProgramsSetting("XScreenSaver.programs: maze --root"), "programs: maze --root\n");
  EXPECT_FALSE(ProgramsSetting("*timeout: 0:10:00\n"));
}

TEST(XScreenSaverSettingsTest, APathWithABackslashIsWrittenAsTheDaemonReadsIt) {
  // The path holds a single backslash, written twice in the C++ literal; the four in the next
  // check stand for two in the file.
  const auto edit = AddToPrograms("programs:\n", "'/a\\b/kaleidoscope' --root");
  ASSERT_TRUE(edit);
  EXPECT_NE(edit->text.find("'/a\\\\b/kaleidoscope' --root"), std::string::npos) << edit->text;
  // Reads the written entry back: despite the quotes and the doubled backslash, its last path
  // component is recognised as kaleidoscope, so a second run adds nothing.
  EXPECT_EQ(AddToPrograms(edit->text, "kaleidoscope --root")->change, ProgramsChange::kNone);
}

}  // namespace
}  // namespace kaleidoscope
