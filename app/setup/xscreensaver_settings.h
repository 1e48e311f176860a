// The list of screensavers in XScreenSaver's settings file, ~/.xscreensaver,
// and in the daemon's own defaults (its app-defaults file).
//
//   std::optional<ProgramsEdit> edit = AddToPrograms(settings_text, "kaleidoscope --root");
//   if (!edit) ...;   // the file names no programs: list; take the defaults'
//   if (edit->change != ProgramsChange::kNone) Write(edit->text);
//
// Both files are "name: value" lines; a line that ends in a backslash goes on on
// the next, and "\n" in the value of programs: ends one entry of the list. An
// entry is an optional "-" (installed but left out of the random choice), an
// optional visual ("GL:"), an optional quoted name and the command to run. An
// edit keeps every other byte of the file as it was, and a new entry goes
// last, so that the entry a "selected:" line counts to stays the same one.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kaleidoscope {

enum class ProgramsChange {
  kNone,     // an entry of the program is in the list and chosen
  kAdded,    // the list had no entry of the program: one is added, last
  kEnabled,  // the list had the program left out ("-"): its first entry is chosen now
};

struct ProgramsEdit {
  ProgramsChange change = ProgramsChange::kNone;
  std::string text;  // the whole file after the edit
};

// `settings` with `command` among its programs. An entry counts as the program's
// when its command's first word names a file of the same name as the first word
// of `command` ("/usr/bin/kaleidoscope" and "kaleidoscope" alike). Nothing when
// the file has no programs: setting, for the daemon then takes its defaults' list.
std::optional<ProgramsEdit> AddToPrograms(std::string_view settings, std::string_view command);

// The programs: setting of an app-defaults file ("*programs: ...", all its lines)
// written as the settings file writes it ("programs: ..."), ending in a line break;
// nothing if the file has none.
std::optional<std::string> ProgramsSetting(std::string_view app_defaults);

}  // namespace kaleidoscope
