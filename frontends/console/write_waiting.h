// Writing all of a text to a descriptor that may not take it at once: a
// terminal or a pipe left non-blocking by the program that started this one
// answers a write it has no room for with EAGAIN, which is no error but a
// reason to wait.
//
//   if (!WriteWaiting(STDOUT_FILENO, frame.data(), frame.size(), kTerminalStall_ms)) {
//     ...   // errno: ETIMEDOUT when the terminal took nothing for that long
//   }
//
// A wait ends as soon as the descriptor takes bytes again, so a slow reader
// is waited for however long the whole text takes; only one that takes
// nothing at all for the stall limit is given up on, so that a terminal that
// never reads again cannot hold the program forever. Async-signal-safe: the
// terminal's signal handlers write with it too.
#pragma once

#include <cstddef>

namespace kaleidoscope {

// How long a terminal may take no byte at all before it is taken as one that will not
// read again.
inline constexpr int kTerminalStall_ms = 2000;

// No stall limit: the write waits as a blocking one would.
inline constexpr int kNoStallLimit = -1;

// Waits until `fd` has room for a write, for at most `limit_ms` (kNoStallLimit: without
// end); false with ETIMEDOUT when that passed, or another errno when poll failed. A
// descriptor with an error counts as ready: the write then tells the error.
bool AwaitRoom(int fd, int limit_ms);

// Writes all `size` bytes to `fd`, waiting for room with poll. With a stall limit it
// looks for room before every write, so that a full terminal is not waited for inside a
// blocking write, and gives up with ETIMEDOUT once the descriptor has taken nothing for
// `stall_limit_ms`. False with errno set when a write fails.
bool WriteWaiting(int fd, const void* bytes, std::size_t size, int stall_limit_ms);

}  // namespace kaleidoscope
