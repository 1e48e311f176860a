// The screensaver's settings dialog (kaleidoscope.scr /c): the draw time and
// the fit mode, saved in the registry (app/windows/saver_preferences.h) when
// the user presses OK.
//
//   RunSettingsDialog(owner);   // returns once the dialog is closed
#pragma once

#include <windows.h>

namespace kaleidoscope {

// Shows the dialog, owned by `owner` (may be null), until OK or Cancel. A draw time
// that cannot be read keeps the dialog open and says what it takes. False, with one
// message box saying why, if the settings could not be saved.
bool RunSettingsDialog(HWND owner);

}  // namespace kaleidoscope
