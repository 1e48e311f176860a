// The command line of kaleidoscope.scr, as Windows and other programs run a
// screensaver: one switch saying what to do, then, for tests and power users,
// the program's own --time and --draw-time.
//
//   const ParsedSaverCommandLine parsed = ParseSaverCommandLine(arguments);
//   if (parsed.error) Refuse(*parsed.error);   // one line, exit code 2
//   else if (parsed.command.role == SaverRole::kPreview) PreviewIn(*parsed.command.window);
//
// The switch is a letter after "/" or "-", in either case: "s" (full screen),
// "p" with the window to preview in ("/p 1234" or "/p:1234"), "c" with the
// window the settings belong to ("/c", "/c:1234"). No switch at all, as when
// the file is opened from the desktop, means the settings.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace kaleidoscope {

enum class SaverRole { kSettings, kFullScreen, kPreview };

struct SaverCommandLine {
  SaverRole role = SaverRole::kSettings;
  // The window handle: the preview's parent for kPreview (always set), the settings'
  // owner for kSettings (nullopt: the window in the foreground).
  std::optional<uint64_t> window;
  std::optional<uint32_t> start_hundredths;      // --time
  std::optional<uint32_t> draw_time_hundredths;  // --draw-time; nullopt: the saved one
};

struct ParsedSaverCommandLine {
  SaverCommandLine command;
  std::optional<std::string> error;  // one line naming the offending argument
};

// Reads the arguments after the program's name.
ParsedSaverCommandLine ParseSaverCommandLine(std::span<const std::string_view> arguments);

}  // namespace kaleidoscope
