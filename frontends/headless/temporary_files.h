// Temporary files that must not outlive the program, however it ends.
//
//   std::string name = "out.png.XXXXXX";
//   int slot = -1;
//   int fd = CreateTemporaryFile(name, slot);   // name now the file's; -1 and errno on failure
//   ... write, rename into place ...
//   ForgetTemporaryFile(slot);                  // renamed or removed: nothing left to clean up
//
// A temporary file is half an output: left behind it would be mistaken for
// one. The program's own endings remove it (the writer's destructor), and a
// signal that ends the program removes it too before the process dies by
// that signal as it would have (so its exit status still tells the signal).
// Only SIGKILL and SIGSTOP cannot be caught, and leave it.
#pragma once

#include <string>

namespace kaleidoscope {

// Creates and opens a new file from the template (which ends in XXXXXX, replaced in
// `name`), readable and writable by its owner only, and registers it for removal by any
// catchable signal that ends the program. Returns the descriptor and sets `slot`; on
// failure -1 with errno set (EMFILE when too many are registered) and nothing created.
int CreateTemporaryFile(std::string& name, int& slot);

// The file registered in `slot` is gone or renamed: a signal no longer removes it.
void ForgetTemporaryFile(int slot);

}  // namespace kaleidoscope
