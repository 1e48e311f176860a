// kaleidoscope.scr: the screensaver as Windows runs it. "/s" draws on every
// monitor until the first touch of the keyboard or the mouse, "/p WINDOW"
// draws the settings dialog's preview inside that window, "/c" (or no switch,
// as when the file is opened) shows the settings dialog. The draw time and the
// fit mode come from the registry (app/windows/saver_preferences.h); --time
// and --draw-time after the switch override them for a run.
#include <windows.h>

#include <new>
#include <string_view>
#include <vector>

#include "app/cli/saver_switches.h"
#include "app/windows/command_line_words.h"
#include "app/windows/saver_preferences.h"
#include "app/windows/settings_dialog.h"
#include "driver/program.h"
#include "frontends/win32/console_text.h"
#include "frontends/win32/win32_frontend.h"
#include "platform/base/failure.h"

namespace {

using namespace kaleidoscope;

// A screensaver started by the system has no console: a message box says it then.
void ShowError(std::string_view line) {
  if (!WriteLine(STD_ERROR_HANDLE, line)) {
    MessageBoxW(nullptr, Widened(line).c_str(), L"Kaleidoscope", MB_OK | MB_ICONERROR);
  }
}

int Run() {
  const std::vector<std::string> words = CommandLineWords();
  const std::vector<std::string_view> arguments(words.begin(), words.end());
  const ParsedSaverCommandLine parsed = ParseSaverCommandLine(arguments);
  if (parsed.error) {
    ShowError(*parsed.error);
    return kExitCodeUsage;
  }
  const SaverCommandLine& command = parsed.command;
  if (command.role == SaverRole::kSettings) {
    const HWND owner = command.window
                           ? reinterpret_cast<HWND>(static_cast<uintptr_t>(*command.window))
                           : GetForegroundWindow();
    return RunSettingsDialog(IsWindow(owner) ? owner : nullptr) ? 0 : 1;
  }
  // The system may start the screensaver again while it runs; one is enough.
  HANDLE running = nullptr;
  if (command.role == SaverRole::kFullScreen) {
    running = CreateMutexW(nullptr, TRUE, L"Local\\KaleidoscopeScreensaver");
    if (running != nullptr && GetLastError() == ERROR_ALREADY_EXISTS) {
      CloseHandle(running);
      return 0;
    }
  }
  const SaverPreferences preferences = LoadSaverPreferences();
  Win32Frontend frontend(
      {.role = command.role == SaverRole::kPreview ? Win32Role::kPreview : Win32Role::kScreensaver,
       .start_hundredths = command.start_hundredths,
       .preview_parent = command.window.value_or(0),
       .fit = preferences.fit,
       .scale = std::nullopt,
       .fullscreen = false});
  const int exit_code = RunProgram(
      frontend, {.draw_time_hundredths =
                     command.draw_time_hundredths.value_or(preferences.draw_time_hundredths),
                 .start_random_bits = 0});
  if (running != nullptr) CloseHandle(running);
  return exit_code;
}

}  // namespace

int main() {
  try {
    return Run();
  } catch (const std::bad_alloc&) {
    ShowError(kOutOfMemory);
    return kExitCodeFailure;
  }
}
