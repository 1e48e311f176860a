// Whether an existing regular file can be replaced by renaming a new file over
// it, which keeps a reader from ever seeing half of it, or must be written in
// place, as cp writes it.
//
//   if (MustWriteInPlace("out.png", status)) ...;        // truncate, write, fsync
//   if (const int refused = RefusesWriting("out.png")) Fail(std::strerror(refused));
//
// Renaming over a file fails where writing it does not: over a file that is a
// mount point of its own (a bind-mounted file, "Device or resource busy"), or
// that belongs to someone else in a sticky folder such as /tmp ("Operation not
// permitted"); and it would take the name from a file that has other names
// (hard links), which would keep the old picture. Found before any work, so
// that the choice never fails after minutes of it. (A folder the program may
// not write shows when the file beside it cannot be made.)
#pragma once

#include <sys/stat.h>

#include <string>

namespace kaleidoscope {

// True when `name`, a regular file with `status`, has other names, is a mount point,
// or may not be renamed over by this process because of its folder's sticky bit.
bool MustWriteInPlace(const std::string& name, const struct stat& status);

// EPERM when `name` may be neither replaced nor written (immutable, append-only); else 0.
int RefusesWriting(const std::string& name);

}  // namespace kaleidoscope
