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
                                 .digest = &kTestModuleDigest};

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
  const std::string another_build = "the test module '" + BesideTest("kaleidoscope-test.so") +
                                    "' belongs to another build of the program";
  const ModuleDigest other_digest{.loaded_bytes = kTestModuleDigest.loaded_bytes,
                                  .hash = kTestModuleDigest.hash + 1};
  const Case cases[] = {
      {{"test", "kaleidoscope-missing.so", kTestModuleSymbol, &kTestModuleDigest},
       "cannot load the test module '" + BesideTest("kaleidoscope-missing.so") +
           "': No such file or directory"},
      {{"test", ".", kTestModuleSymbol, &kTestModuleDigest},
       "the test module '" + BesideTest(".") + "' is not a regular file"},
      {{"test", "kaleidoscope-test.so", kTestModuleSymbol, &other_digest}, another_build},
      {{"test", "kaleidoscope-test.so", "kaleidoscope_window_module", &kTestModuleDigest},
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
