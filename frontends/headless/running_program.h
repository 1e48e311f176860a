// Whether a file is part of the running program: its executable or one of the
// shared objects loaded into it.
//
//   if (IsPartOfRunningProgram(status)) Fail(std::strerror(ETXTBSY));   // "Text file busy"
//
// Writing an export over one of them would replace the program, or a library
// it and others run, with a picture; cp refuses to write over a running
// program, and so do the exports.
#pragma once

#include <sys/stat.h>

namespace kaleidoscope {

// True when `file` (as stat gives it) is the same device and inode as the executable
// (/proc/self/exe) or as a file a loaded shared object was mapped from.
bool IsPartOfRunningProgram(const struct stat& file);

}  // namespace kaleidoscope
