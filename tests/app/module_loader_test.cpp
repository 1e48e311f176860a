// The loader of the front ends' modules, on a module built beside the test:
// found from the executable's folder, loaded once, and refused with one line
// when it is missing or from another build.
#include "app/module_loader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/test_module.h"

namespace kaleidoscope {
namespace {

constexpr ModuleFile kTestModule{.name = "test",
                                 .path = "kaleidoscope-test.so",
                                 .symbol = kTestModuleSymbol,
                                 .abi = kTestModuleAbi};

std::string BesideTest(const char* name) {
  return (std::filesystem::read_symlink("/proc/self/exe").parent_path() / name).string();
}

TEST(ModuleLoaderTest, LoadsTheModuleBesideTheExecutableOnce) {
  std::string error = "left from before";
  const TestModule* module = LoadModule<TestModule>(kTestModule, error);
  ASSERT_NE(module, nullptr) << error;
  EXPECT_EQ(module->answer, 42);
  EXPECT_EQ(error, "");
  EXPECT_EQ(LoadModule<TestModule>(kTestModule, error), module);
}

TEST(ModuleLoaderTest, RefusesWhatItCannotUseInOneLine) {
  struct Case {
    ModuleFile file;
    std::string error;
  };
  const std::string another_build = "the test module " + BesideTest("kaleidoscope-test.so") +
                                    " belongs to another build of the program";
  const Case cases[] = {
      // The loader's reason, without the path it repeats.
      {{"test", "kaleidoscope-missing.so", kTestModuleSymbol, kTestModuleAbi},
       "cannot load the test module " + BesideTest("kaleidoscope-missing.so") +
           ": cannot open shared object file: No such file or directory"},
      {{"test", "kaleidoscope-test.so", kTestModuleSymbol, kTestModuleAbi + 1}, another_build},
      {{"test", "kaleidoscope-test.so", "kaleidoscope_window_module", kTestModuleAbi},
       another_build},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_EQ(LoadModuleSymbol(c.file, error), nullptr) << c.file.path;
    EXPECT_EQ(error, c.error);
  }
  // A refused module leaves the good one as it was.
  std::string error;
  ASSERT_NE(LoadModule<TestModule>(kTestModule, error), nullptr) << error;
}

}  // namespace
}  // namespace kaleidoscope
