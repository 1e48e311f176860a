/*
 * Exports one constant object under an unmangled name for lookup.
 */
#include "support/test_module.h"

extern "C"
    [[gnu::visibility("default")]] const kaleidoscope::TestModule kaleidoscope_test_module{42};
