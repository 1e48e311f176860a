#include "app/module_loader.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <new>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "frontends/console/quoted.h"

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

// Why the file at `path`, which messages call `module`, is no module of this build, in
// one line; nothing when it is one. The file is opened without waiting (a FIFO would
// wait for a writer) and read whole rather than mapped, so that a file cut short, or
// cut while it is read, cannot fault; only a regular file is read at all.
std::optional<std::string> ProblemWithFile(const std::string& path, const std::string& module,
                                           const ModuleDigest& expected) {
  const auto cannot_load = [&](int error_number) {
    return "cannot load " + module + ": " + std::strerror(error_number);
  };
  const int descriptor = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (descriptor < 0) return cannot_load(errno);
  struct stat status {};
  std::vector<uint8_t> bytes;
  int read_error = 0;
  if (fstat(descriptor, &status) != 0) {
    read_error = errno;
  } else if (S_ISREG(status.st_mode)) {
    bytes.resize(static_cast<std::size_t>(status.st_size));
    std::size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t count = read(descriptor, bytes.data() + done, bytes.size() - done);
      if (count < 0 && errno == EINTR) continue;
      if (count < 0) read_error = errno;
      if (count <= 0) break;
      done += static_cast<std::size_t>(count);
    }
    bytes.resize(done);
  }
  close(descriptor);
  if (read_error != 0) return cannot_load(read_error);
  if (!S_ISREG(status.st_mode)) return module + " is not a regular file";
  std::string problem;
  const std::optional<ModuleDigest> digest = DigestOfModuleImage(bytes, problem);
  if (!digest) return module + " " + problem;
  if (*digest != expected) return module + " belongs to another build of the program";
  return std::nullopt;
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
  const std::string module = "the " + std::string(file.name) + " module " + Quoted(path);
  if (std::optional<std::string> problem = ProblemWithFile(path, module, *file.digest)) {
    error = std::move(*problem);
    return nullptr;
  }
  void* const handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    // The reason names the file that failed, which may be one the module needs.
    const char* const reason = dlerror();
    std::string_view why = reason != nullptr ? reason : "unknown error";
    if (OutOfMemory(why)) throw std::bad_alloc();
    if (why.starts_with(path + ": ")) why.remove_prefix(path.size() + 2);
    error = "cannot load " + module + ": " + Quoted(why);
    return nullptr;
  }
  const void* const symbol = dlsym(handle, file.symbol);
  if (symbol == nullptr) {
    dlclose(handle);
    error = module + " belongs to another build of the program";
    return nullptr;
  }
  error.clear();
  return symbol;
}

}  // namespace kaleidoscope
