// The numbers of the screensaver's resources, shared by its resource script
// and its code.
#pragma once

#define KALEIDOSCOPE_SETTINGS_DIALOG 100
#define KALEIDOSCOPE_DRAW_TIME 101
#define KALEIDOSCOPE_FIT 102
// The screensaver's name in the system's list: string 1 of a .scr file.
#define KALEIDOSCOPE_SAVER_NAME 1
