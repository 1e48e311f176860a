// kaleidoscope.exe: the program on Windows. It takes the native program's
// command line: without a front-end option, or with --window, the screen in a
// window (any key or the close button ends it, and the credits follow on
// standard output); --headless draws with the virtual clock and exports the
// screen as a PNG through the system's own encoder. The terminal, the X11
// screensaver (kaleidoscope.scr is the Windows one, which the installer sets
// up), the GIF and the video, whose writers the Windows build leaves out, are
// each refused with one line naming what to use instead.
#include <windows.h>

#include <new>
#include <string_view>
#include <vector>

#include "app/cli/options.h"
#include "app/windows/command_line_words.h"
#include "driver/program.h"
#include "frontends/win32/console_text.h"
#include "frontends/win32/png_export_frontend.h"
#include "frontends/win32/win32_clock.h"
#include "frontends/win32/win32_frontend.h"
#include "platform/base/failure.h"

namespace {

using namespace kaleidoscope;

// Writes a message of one or more lines, each ending in a line feed.
void WriteMessage(DWORD handle, std::string_view message) {
  while (!message.empty()) {
    const std::size_t end = message.find('\n');
    WriteLine(handle, message.substr(0, end));
    message.remove_prefix(end == std::string_view::npos ? message.size() : end + 1);
  }
}

int Refuse(std::string_view what, std::string_view instead) {
  WriteMessage(STD_ERROR_HANDLE, "kaleidoscope: " + std::string(what) +
                                     " is not in the Windows build; " + std::string(instead) +
                                     "\n");
  return kExitCodeUsage;
}

int RunHeadless(const Options& options) {
  if (options.gif_path) return Refuse("--gif", "export a PNG (--png)");
  if (options.y4m_path) return Refuse("--y4m", "export a PNG (--png)");
  // A picture's bytes are for files and pipes; on a console they are noise.
  DWORD console_mode = 0;
  if (options.png_path == "-" && GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &console_mode)) {
    WriteLine(STD_ERROR_HANDLE,
              "kaleidoscope: --png - writes to standard output, which is a console; redirect it "
              "to a file or a pipe (kaleidoscope --headless --png - > out.png)");
    return kExitCodeUsage;
  }
  const ImageSize size = ExportSizeOf(options);
  PngExportFrontend frontend(
      {.start_hundredths = options.start_hundredths.value_or(LocalTimeOfDayHundredths()),
       .cycles = options.cycles,
       .png_path = options.png_path,
       .png_shown_name = options.png_path ? ShownPath(*options.png_path) : "",
       .width_px = size.width_px,
       .height_px = size.height_px,
       .fit = options.fit});
  return RunProgram(frontend, ProgramSettingsOf(options));
}

int Run() {
  const std::vector<std::string> words = CommandLineWords();
  std::vector<const char*> argv{"kaleidoscope"};
  for (const std::string& word : words) argv.push_back(word.c_str());
  const ParsedCommandLine parsed = ParseCommandLine(static_cast<int>(argv.size()), argv.data());
  if (parsed.exit_code) {
    WriteMessage(*parsed.exit_code == 0 ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE, parsed.message);
    return *parsed.exit_code;
  }
  const Options& options = parsed.options;
  if (options.setup_screensaver) {
    return Refuse("--setup-screensaver", "the installer sets up kaleidoscope.scr");
  }
  switch (options.frontend) {
    case FrontendChoice::kHeadless:
      return RunHeadless(options);
    case FrontendChoice::kTerminal:
      return Refuse("--terminal", "use --window or --headless");
    case FrontendChoice::kSaver:
      return Refuse("--root and --window-id", "kaleidoscope.scr is the Windows screensaver");
    case FrontendChoice::kStandaloneSaver:
      return Refuse("--saver", "kaleidoscope.scr /s is the Windows screensaver");
    case FrontendChoice::kWallpaper:
      return Refuse("--wallpaper", "use --window or kaleidoscope.scr");
    case FrontendChoice::kWindow:
    case FrontendChoice::kAutomatic:
      break;
  }
  Win32Frontend frontend({.role = Win32Role::kWindow,
                          .start_hundredths = options.start_hundredths,
                          .fit = options.fit,
                          .scale = options.scale,
                          .fullscreen = options.fullscreen});
  return RunProgram(frontend, ProgramSettingsOf(options));
}

}  // namespace

int main() {
  try {
    return Run();
  } catch (const std::bad_alloc&) {
    WriteLine(STD_ERROR_HANDLE, "");
    WriteLine(STD_ERROR_HANDLE, kOutOfMemory);
    return kExitCodeFailure;
  }
}
