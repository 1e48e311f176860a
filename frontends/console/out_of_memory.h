// The last resort for an allocation that fails where the failure cannot be
// unwound to the entry point: when even the exception cannot be allocated,
// or std::bad_alloc meets a function that may not throw. The program then
// gives the terminal back, reports "Out of memory" as the failure report does
// and ends with exit code 255, instead of aborting with a core dump.
//
//   EndOutOfMemoryWhenUnwindingFails();   // first thing in main, before anything allocates
//   try { ... } catch (const std::bad_alloc&) { ReportFailureToUser(kOutOfMemory); }
#pragma once

namespace kaleidoscope {

// Installs a new-handler that notes the failed allocation and throws std::bad_alloc,
// and a terminate handler that ends as described above after one; every other
// termination goes on to the handler that was there before.
void EndOutOfMemoryWhenUnwindingFails();

}  // namespace kaleidoscope
