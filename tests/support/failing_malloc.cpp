// A C library allocator that runs out of memory on cue, loaded with LD_PRELOAD
// into the real executable so that every allocation of the process can be
// made to fail in turn: the program's own, the C++ library's and those of the
// libraries it uses.
//
//   KALEIDOSCOPE_FAIL_FROM=120 LD_PRELOAD=.../libfailing_malloc.so kaleidoscope --headless
//     # allocations 1 to 119 succeed; the 120th and every later one fail
//   KALEIDOSCOPE_COUNT_ALLOCATIONS=1 LD_PRELOAD=... kaleidoscope --headless
//     # writes "allocations: N" to standard error at exit
//
// Once memory has run out it stays out, as it does when a limit is reached, so
// the report of the failure must make do without allocating.
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>

extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* memory, std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);
}

namespace {

std::atomic<long> g_allocations{0};

// The number of the first allocation to fail; 0 for none. Read without allocating.
long FailFrom() {
  static const long fail_from = [] {
    const char* text = std::getenv("KALEIDOSCOPE_FAIL_FROM");
    return text == nullptr ? 0L : std::strtol(text, nullptr, 10);
  }();
  return fail_from;
}

// Counts one allocation; true if it is to fail.
bool Fails() {
  const long number = g_allocations.fetch_add(1, std::memory_order_relaxed) + 1;
  const long fail_from = FailFrom();
  if (fail_from > 0 && number >= fail_from) {
    errno = ENOMEM;
    return true;
  }
  return false;
}

__attribute__((destructor)) void ReportCount() {
  if (std::getenv("KALEIDOSCOPE_COUNT_ALLOCATIONS") == nullptr) return;
  char line[64];
  const int size = std::snprintf(line, sizeof line, "allocations: %ld\n", g_allocations.load());
  if (size > 0) (void)!write(STDERR_FILENO, line, static_cast<std::size_t>(size));
}

}  // namespace

extern "C" {

void* malloc(std::size_t size) { return Fails() ? nullptr : __libc_malloc(size); }

void* calloc(std::size_t count, std::size_t size) {
  return Fails() ? nullptr : __libc_calloc(count, size);
}

void* realloc(void* memory, std::size_t size) {
  return Fails() ? nullptr : __libc_realloc(memory, size);
}

void* memalign(std::size_t alignment, std::size_t size) {
  return Fails() ? nullptr : __libc_memalign(alignment, size);
}

void* aligned_alloc(std::size_t alignment, std::size_t size) { return memalign(alignment, size); }

int posix_memalign(void** memory, std::size_t alignment, std::size_t size) {
  void* allocated = memalign(alignment, size);
  if (allocated == nullptr) return ENOMEM;
  *memory = allocated;
  return 0;
}

}  // extern "C"
