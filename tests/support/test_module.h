// What the module loader's test module exports (tests/support/test_module.cpp),
// built as kaleidoscope-test.so beside the tests.
//
//   const auto* module = LoadModule<TestModule>(
//       {.name = "test", .path = "kaleidoscope-test.so", .symbol = kTestModuleSymbol,
//        .abi = kTestModuleAbi}, error);
//   module->answer;   // 42
#pragma once

#include <cstdint>

namespace kaleidoscope {

inline constexpr char kTestModuleSymbol[] = "kaleidoscope_test_module";
inline constexpr uint32_t kTestModuleAbi = 7;

struct TestModule {
  uint32_t abi;  // kTestModuleAbi
  int answer;    // 42, to tell the module's data from anything else
};

}  // namespace kaleidoscope
