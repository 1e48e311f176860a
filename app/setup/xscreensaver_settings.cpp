#include "app/setup/xscreensaver_settings.h"

#include <strings.h>
#include <cstddef>
#include <vector>

namespace kaleidoscope {

namespace {

// Columns of a list entry as XScreenSaver's dialog writes them: the command at
// 32, the end of the entry at 75, tabs eight columns wide.
constexpr std::size_t kCommandColumn = 32;
constexpr std::size_t kEntryEndColumn = 75;
constexpr std::size_t kTabWidth = 8;

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// One setting: from its first byte to the end of its last line, line break
// included. A line whose break follows a backslash goes on on the next.
struct Setting {
  std::size_t begin = 0;
  std::size_t end = 0;
  std::size_t colon = std::string_view::npos;  // where its name ends
};

std::vector<Setting> Settings(std::string_view text) {
  std::vector<Setting> settings;
  std::size_t begin = 0;
  while (begin < text.size()) {
    std::size_t end = begin;
    while (true) {
      const std::size_t line_break = text.find('\n', end);
      if (line_break == std::string_view::npos) {
        end = text.size();
        break;
      }
      end = line_break + 1;
      if (line_break == 0 || text[line_break - 1] != '\\') break;
    }
    Setting setting{.begin = begin, .end = end};
    const std::string_view line = text.substr(begin, end - begin);
    const std::size_t first = line.find_first_not_of(" \t\r");
    const bool comment = first == std::string_view::npos || line[first] == '#' ||
                         line[first] == '!' || line[first] == ';' || line[first] == '\n';
    if (!comment) {
      const std::size_t colon = line.find(':');
      if (colon != std::string_view::npos) setting.colon = begin + colon;
    }
    settings.push_back(setting);
    begin = end;
  }
  return settings;
}

// The setting's name, without blanks and without the resource path an app-defaults
// file puts before it ("*programs", "XScreenSaver.programs").
std::string_view NameOf(std::string_view text, const Setting& setting) {
  std::string_view name = text.substr(setting.begin, setting.colon - setting.begin);
  while (!name.empty() && IsBlank(name.front())) name.remove_prefix(1);
  while (!name.empty() && IsBlank(name.back())) name.remove_suffix(1);
  const std::size_t path_end = name.find_last_of("*.");
  if (path_end != std::string_view::npos) name.remove_prefix(path_end + 1);
  return name;
}

std::optional<Setting> FindPrograms(std::string_view text) {
  for (const Setting& setting : Settings(text)) {
    if (setting.colon == std::string_view::npos) continue;
    const std::string_view name = NameOf(text, setting);
    if (name.size() == 8 && strncasecmp(name.data(), "programs", 8) == 0) return setting;
  }
  return std::nullopt;
}

// A value as the daemon reads it, each byte with where it stands in the file: a
// backslash before a line break joins the lines, \n \r \t are those bytes, and a
// backslash before anything else is that thing. `separator` marks the \n that ends
// an entry of the list.
struct ValueByte {
  char byte = 0;
  std::size_t at = 0;
  bool separator = false;
};

std::vector<ValueByte> ReadValue(std::string_view text, std::size_t begin, std::size_t end) {
  std::vector<ValueByte> value;
  for (std::size_t i = begin; i < end; ++i) {
    if (text[i] == '\n') break;
    if (text[i] != '\\' || i + 1 >= end) {
      value.push_back({.byte = text[i], .at = i});
      continue;
    }
    const char escaped = text[i + 1];
    if (escaped != '\n') {
      const char byte = escaped == 'n'   ? '\n'
                        : escaped == 'r' ? '\r'
                        : escaped == 't' ? '\t'
                                         : escaped;
      value.push_back({.byte = byte, .at = i, .separator = escaped == 'n'});
    }
    ++i;
  }
  return value;
}

// One entry of the list: its bytes, and the \n after it if there is one.
struct Entry {
  std::vector<ValueByte> bytes;
  std::optional<std::size_t> separator_at;
};

std::vector<Entry> Entries(const std::vector<ValueByte>& value) {
  std::vector<Entry> entries(1);
  for (const ValueByte& byte : value) {
    if (byte.separator) {
      entries.back().separator_at = byte.at;
      entries.emplace_back();
    } else {
      entries.back().bytes.push_back(byte);
    }
  }
  return entries;
}

struct EntryCommand {
  bool blank = true;
  std::optional<std::size_t> minus_at;  // where its "-" stands, when left out
  std::string program;                  // the first word's last part
};

// The last part of a command's first word as /bin/sh reads the word, quotes and
// backslashes taken away: "kaleidoscope" of "'/opt/my bin/kaleidoscope' --root".
std::string ProgramOf(std::string_view command) {
  std::string word;
  std::size_t i = 0;
  while (i < command.size() && (IsBlank(command[i]) || command[i] == '\n')) ++i;
  char quote = 0;
  for (; i < command.size(); ++i) {
    const char c = command[i];
    if (quote == '\'') {
      if (c == '\'') {
        quote = 0;
      } else {
        word += c;
      }
    } else if (c == '\\' && i + 1 < command.size()) {
      word += command[++i];
    } else if (quote == '"') {
      if (c == '"') {
        quote = 0;
      } else {
        word += c;
      }
    } else if (c == '\'' || c == '"') {
      quote = c;
    } else if (IsBlank(c) || c == '\n') {
      break;
    } else {
      word += c;
    }
  }
  const std::size_t slash = word.rfind('/');
  return slash == std::string::npos ? word : word.substr(slash + 1);
}

// The words of an entry: "-", a visual ending in ':', a "quoted name", the command.
EntryCommand ReadEntry(const Entry& entry) {
  const std::vector<ValueByte>& bytes = entry.bytes;
  EntryCommand command;
  std::size_t i = 0;
  const auto skip_blanks = [&] {
    while (i < bytes.size() && (IsBlank(bytes[i].byte) || bytes[i].byte == '\n')) ++i;
  };
  skip_blanks();
  if (i == bytes.size()) return command;
  command.blank = false;
  if (bytes[i].byte == '-') {
    command.minus_at = bytes[i].at;
    ++i;
    skip_blanks();
  }
  std::size_t word_end = i;
  while (word_end < bytes.size() && !IsBlank(bytes[word_end].byte)) ++word_end;
  if (word_end > i && bytes[word_end - 1].byte == ':') {
    i = word_end;
    skip_blanks();
  }
  if (i < bytes.size() && bytes[i].byte == '"') {
    ++i;
    while (i < bytes.size() && bytes[i].byte != '"') ++i;
    if (i < bytes.size()) ++i;
    skip_blanks();
  }
  std::string rest;
  for (; i < bytes.size(); ++i) rest += bytes[i].byte;
  command.program = ProgramOf(rest);
  return command;
}

std::size_t ColumnAfter(std::string_view text, std::size_t column) {
  for (const char c : text) column = c == '\t' ? (column / kTabWidth + 1) * kTabWidth : column + 1;
  return column;
}

// `command` as an entry line of the dialog's layout, up to its \n; a backslash in the
// command is written as one (\\).
std::string EntryLine(std::string_view command) {
  std::string line(kCommandColumn / kTabWidth, '\t');
  for (const char c : command) {
    if (c == '\\') line += '\\';
    line += c;
  }
  std::size_t column = ColumnAfter(line, 0);
  while ((column / kTabWidth + 1) * kTabWidth <= kEntryEndColumn) {
    line += '\t';
    column = (column / kTabWidth + 1) * kTabWidth;
  }
  if (column < kEntryEndColumn) line.append(kEntryEndColumn - column, ' ');
  line += " \\n";
  return line;
}

}  // namespace

std::optional<ProgramsEdit> AddToPrograms(std::string_view settings, std::string_view command) {
  const std::optional<Setting> programs = FindPrograms(settings);
  if (!programs) return std::nullopt;
  const std::string program = ProgramOf(command);
  const std::vector<Entry> entries =
      Entries(ReadValue(settings, programs->colon + 1, programs->end));

  std::optional<std::size_t> left_out_at;
  const Entry* last = nullptr;
  for (const Entry& entry : entries) {
    const EntryCommand read = ReadEntry(entry);
    if (read.blank) continue;
    last = &entry;
    if (read.program != program) continue;
    if (!read.minus_at)
      return ProgramsEdit{.change = ProgramsChange::kNone, .text = std::string(settings)};
    if (!left_out_at) left_out_at = read.minus_at;
  }
  ProgramsEdit edit{.text = std::string(settings)};
  if (left_out_at) {
    edit.change = ProgramsChange::kEnabled;
    edit.text[*left_out_at] = ' ';
    return edit;
  }

  // The new entry goes after the last one, on a line of its own.
  edit.change = ProgramsChange::kAdded;
  const std::string line = EntryLine(command);
  if (last == nullptr) {
    edit.text.insert(programs->colon + 1, "\t\\\n" + line);
  } else if (!last->separator_at) {
    std::size_t last_byte = last->bytes.size() - 1;
    while (IsBlank(last->bytes[last_byte].byte) || last->bytes[last_byte].byte == '\n') --last_byte;
    const std::size_t last_byte_at = last->bytes[last_byte].at;
    const std::size_t after_last = last_byte_at + (settings[last_byte_at] == '\\' ? 2 : 1);
    edit.text.insert(after_last, " \\n\\\n" + line);
  } else {
    // After the last entry's \n: on the next line when the setting goes on, else
    // before the line break that ends it.
    std::size_t at = *last->separator_at + 2;
    std::size_t next = at;
    while (next < settings.size() && IsBlank(settings[next])) ++next;
    if (next + 1 < programs->end && settings[next] == '\\' && settings[next + 1] == '\n') {
      edit.text.insert(next + 2, line + "\\\n");
    } else {
      edit.text.insert(at, "\\\n" + line);
    }
  }
  return edit;
}

std::optional<std::string> ProgramsSetting(std::string_view app_defaults) {
  const std::optional<Setting> programs = FindPrograms(app_defaults);
  if (!programs) return std::nullopt;
  std::string setting = "programs:";
  setting.append(app_defaults.substr(programs->colon + 1, programs->end - programs->colon - 1));
  if (!setting.ends_with('\n')) setting += '\n';
  return setting;
}

}  // namespace kaleidoscope
