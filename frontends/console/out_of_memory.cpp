/*
 * Two handlers share one flag: the new-handler sets it before throwing, and the terminate handler
 * reads it to tell exhausted memory from other endings, even when no exception could be made.
 */
#include "frontends/console/out_of_memory.h"

#include <unistd.h>

#include <csignal>
#include <exception>
#include <new>

#include "frontends/console/failure_report.h"
#include "frontends/console/terminal_takeover.h"
#include "platform/base/failure.h"

namespace kaleidoscope {

namespace {

volatile sig_atomic_t g_allocation_failed = 0;
std::terminate_handler g_previous_terminate = nullptr;

void OnAllocationFailure() {
  g_allocation_failed = 1;
  throw std::bad_alloc();
}

// Catches what the flag misses, such as std::bad_array_new_length, which is thrown without calling
// the new-handler.
bool BadAllocInFlight() {
  const std::exception_ptr current = std::current_exception();
  if (!current) return false;
  try {
    std::rethrow_exception(current);
  } catch (const std::bad_alloc&) {
    return true;
  } catch (...) {
    return false;
  }
}

[[noreturn]] void OnTerminate() {
  if (g_allocation_failed || BadAllocInFlight()) {
    // No destructor runs on the way to _exit, so the terminal is given back here, ahead of the
    // report.
    TerminalTakeover::GiveBackNow();
    ReportFailureToUser(kOutOfMemory);
    _exit(kExitCodeFailure);
  }
  if (g_previous_terminate != nullptr) g_previous_terminate();
  std::abort();
}

}  // namespace

void EndOutOfMemoryWhenUnwindingFails() {
  std::set_new_handler(OnAllocationFailure);
  g_previous_terminate = std::set_terminate(OnTerminate);
}

}  // namespace kaleidoscope
