/*
 * Routes the global allocation functions through Allocate, which adds one to a shared atomic
 * counter before taking memory. Deleting never lowers the count, so tests compare two readings.
 */
#include "support/allocation_counter.h"

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

namespace kaleidoscope::testing {

namespace {

std::atomic<AllocationCount> allocations{0};

void* Allocate(std::size_t size, std::size_t alignment) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  // malloc(0) may return null, which would look like a failed allocation below.
  if (size == 0) size = 1;
  void* memory = nullptr;
  // Size 40 at alignment 32 becomes (40 + 31) / 32 * 32 = 64.
  if (alignment <= alignof(std::max_align_t)) {
    memory = std::malloc(size);
  } else {
    // aligned_alloc wants a size that is a multiple of the alignment.
    memory = std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment);
  }
  if (memory == nullptr) throw std::bad_alloc();
  return memory;
}

}  // namespace

AllocationCount AllocationsSoFar() { return allocations.load(std::memory_order_relaxed); }

}  // namespace kaleidoscope::testing

void* operator new(std::size_t size) {
  return kaleidoscope::testing::Allocate(size, alignof(std::max_align_t));
}
void* operator new(std::size_t size, std::align_val_t alignment) {
  return kaleidoscope::testing::Allocate(size, static_cast<std::size_t>(alignment));
}
// free releases memory from both malloc and aligned_alloc, so the delete forms ignore size and
// alignment.
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete(void* memory, std::align_val_t) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t, std::align_val_t) noexcept { std::free(memory); }
