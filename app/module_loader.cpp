#include "app/module_loader.h"

#include <dlfcn.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <new>
#include <string_view>

namespace kaleidoscope {

namespace {

// The folder of the running executable, with a trailing '/'; empty when the
// kernel does not tell it.
std::string ExecutableFolder() {
  std::array<char, 4096> path{};
  const ssize_t length = readlink("/proc/self/exe", path.data(), path.size());
  if (length <= 0 || static_cast<std::size_t>(length) >= path.size()) return {};
  const std::string executable(path.data(), static_cast<std::size_t>(length));
  return executable.substr(0, executable.rfind('/') + 1);
}

// Whether the dynamic loader failed for want of memory. It keeps no errno, so
// its own words tell: it could not map a library's segments or pages, or
// allocate its records. (A library on a file system that forbids running
// code fails to map too, but the program's own libraries are not there.)
bool OutOfMemory(std::string_view reason) {
  for (const std::string_view words : {"failed to map segment", "cannot map zero-fill pages",
                                       "cannot allocate memory", "out of memory"}) {
    if (reason.find(words) != std::string_view::npos) return true;
  }
  return false;
}

}  // namespace

// dlopen counts the loads of a file and maps it only the first time, and a
// module that loaded is never closed, so asking again costs a look-up only.
const void* LoadModuleSymbol(const ModuleFile& file, std::string& error) {
  const std::string folder = ExecutableFolder();
  if (folder.empty()) {
    error = std::string("cannot tell where the program is: ") + std::strerror(errno);
    return nullptr;
  }
  const std::string path = folder + file.path;
  void* const handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    // The reason names the file that failed, which may be one the module needs.
    const char* const reason = dlerror();
    std::string_view why = reason != nullptr ? reason : "unknown error";
    if (OutOfMemory(why)) throw std::bad_alloc();
    if (why.starts_with(path + ": ")) why.remove_prefix(path.size() + 2);
    error =
        "cannot load the " + std::string(file.name) + " module " + path + ": " + std::string(why);
    return nullptr;
  }
  const void* const symbol = dlsym(handle, file.symbol);
  if (symbol == nullptr || *static_cast<const uint32_t*>(symbol) != file.abi) {
    dlclose(handle);
    error = "the " + std::string(file.name) + " module " + path +
            " belongs to another build of the program";
    return nullptr;
  }
  error.clear();
  return symbol;
}

}  // namespace kaleidoscope
