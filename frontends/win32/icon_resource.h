// The program's icon: resource 1 of kaleidoscope.exe and kaleidoscope.scr,
// which Windows shows for the file itself as well. Shared by the resource
// scripts and the front end, which puts it on its windows.
#pragma once

#define KALEIDOSCOPE_ICON 1
