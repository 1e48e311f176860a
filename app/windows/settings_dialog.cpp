/*
 * Shows the saved settings in a modal dialog and writes them back on OK. The dialog procedure
 * fills the controls when the dialog opens, and OK closes it with 1 once the text has parsed and
 * the registry has taken both values. The number given to EndDialog is what the caller's result is
 * made from.
 */
#include "app/windows/settings_dialog.h"

#include <array>
#include <string>

#include "app/cli/options.h"
#include "app/windows/resource_ids.h"
#include "app/windows/saver_preferences.h"
#include "frontends/win32/console_text.h"
#include "pattern/draw_pace.h"

namespace kaleidoscope {

namespace {

// An entry's index here is also its index in the combo box: Fill adds them in this order and Save
// turns the selection back through the same array. The box must therefore keep the order of
// insertion.
constexpr std::array kFitModes{FitMode::kCover, FitMode::kContain, FitMode::kWhole};
constexpr wchar_t kTitle[] = L"Kaleidoscope settings";

void Fill(HWND dialog, const SaverPreferences& preferences) {
  SetDlgItemTextW(dialog, KALEIDOSCOPE_DRAW_TIME,
                  Widened(DrawTimeText(preferences.draw_time_hundredths)).c_str());
  const HWND fit = GetDlgItem(dialog, KALEIDOSCOPE_FIT);
  for (std::size_t i = 0; i < kFitModes.size(); ++i) {
    // SendMessageW returns only after the box has handled the string, so the temporary text lives
    // long enough.
    SendMessageW(fit, CB_ADDSTRING, 0,
                 reinterpret_cast<LPARAM>(Widened(FitModeName(kFitModes[i])).c_str()));
    if (kFitModes[i] == preferences.fit) SendMessageW(fit, CB_SETCURSEL, i, 0);
  }
}

// True once the settings are saved; false keeps the dialog open.
bool Save(HWND dialog) {
  wchar_t text[32] = {};
  GetDlgItemTextW(dialog, KALEIDOSCOPE_DRAW_TIME, text, static_cast<int>(std::size(text)));
  const auto draw_time = ParseDrawTime(Narrowed(text));
  if (!draw_time) {
    const std::wstring message = L"The draw time is a number of seconds from 0 to " +
                                 std::to_wstring(kLongestDrawTime_hundredths / 100) +
                                 L", with up to two decimals (2, 1.5, 0.25).";
    MessageBoxW(dialog, message.c_str(), kTitle, MB_OK | MB_ICONWARNING);
    SetFocus(GetDlgItem(dialog, KALEIDOSCOPE_DRAW_TIME));
    return false;
  }
  SaverPreferences preferences;
  preferences.draw_time_hundredths = *draw_time;
  const LRESULT chosen = SendDlgItemMessageW(dialog, KALEIDOSCOPE_FIT, CB_GETCURSEL, 0, 0);
  // With nothing selected the box answers CB_ERR, which is negative, and the default fit mode
  // stays.
  if (chosen >= 0 && static_cast<std::size_t>(chosen) < kFitModes.size()) {
    preferences.fit = kFitModes[static_cast<std::size_t>(chosen)];
  }
  if (!SaveSaverPreferences(preferences)) {
    MessageBoxW(dialog, L"The settings could not be saved in the registry.", kTitle,
                MB_OK | MB_ICONERROR);
    // Unlike a draw time that does not parse, a registry failure ends the dialog, with 0.
    // Returning false then keeps Procedure from ending it again with 1.
    EndDialog(dialog, 0);
    return false;
  }
  return true;
}

INT_PTR CALLBACK Procedure(HWND dialog, UINT message, WPARAM w, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      Fill(dialog, LoadSaverPreferences());
      // The draw time takes the focus with its text selected, ready to be typed over.
      SendDlgItemMessageW(dialog, KALEIDOSCOPE_DRAW_TIME, EM_SETSEL, 0, -1);
      SetFocus(GetDlgItem(dialog, KALEIDOSCOPE_DRAW_TIME));
      // FALSE tells the dialog manager that the focus is already set; after TRUE it would move it
      // to its own choice of control.
      return FALSE;
    case WM_COMMAND:
      if (LOWORD(w) == IDOK) {
        if (Save(dialog)) EndDialog(dialog, 1);
        return TRUE;
      }
      if (LOWORD(w) == IDCANCEL) {
        // Nonzero, so that cancelling counts as a normal end and the screensaver program exits
        // with 0.
        EndDialog(dialog, 2);
        return TRUE;
      }
      return FALSE;
    default:
      return FALSE;
  }
}

}  // namespace

bool RunSettingsDialog(HWND owner) {
  const INT_PTR result =
      DialogBoxParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(KALEIDOSCOPE_SETTINGS_DIALOG),
                      owner, Procedure, 0);
  // -1 means the dialog could not be shown; 0 comes from a failed save or an invalid owner window.
  return result != 0 && result != -1;
}

}  // namespace kaleidoscope
