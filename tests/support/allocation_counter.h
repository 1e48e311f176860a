// Counts the heap allocations made through the global operator new, for tests
// that check a hot path allocates nothing.
//
//   const AllocationCount before = AllocationsSoFar();
//   RunTurtle(graphics, row);
//   EXPECT_EQ(AllocationsSoFar() - before, 0);
//
// The test binary replaces the global operator new and delete (plain and
// aligned; the array and nothrow forms reach them through the library's
// defaults) with versions that count and then use malloc.
#pragma once

#include <cstdint>

namespace kaleidoscope::testing {

using AllocationCount = int64_t;

// Allocations made so far by this process.
AllocationCount AllocationsSoFar();

}  // namespace kaleidoscope::testing
