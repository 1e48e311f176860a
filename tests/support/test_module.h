// What the module loader's test module exports (tests/support/test_module.cpp),
// built as kaleidoscope-test.so beside the tests, and its digest, which the build
// takes when it links the module (app/module_digests.h does the same for the
// program's modules).
//
//   const auto* module = LoadModule<TestModule>(
//       {.name = "test", .path = "kaleidoscope-test.so", .symbol = kTestModuleSymbol,
//        .digest = &kTestModuleDigest}, error);
//   module->answer;   // 42
#pragma once

#include "app/module_digest.h"

namespace kaleidoscope {

inline constexpr char kTestModuleSymbol[] = "kaleidoscope_test_module";

struct TestModule {
  int answer;  // 42, to tell the module's data from anything else
};

extern const ModuleDigest kTestModuleDigest;

}  // namespace kaleidoscope
