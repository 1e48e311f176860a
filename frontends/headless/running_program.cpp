#include "frontends/headless/running_program.h"

#include <link.h>

#include <cstddef>

namespace kaleidoscope {

namespace {

bool Same(const struct stat& file, const char* path) {
  struct stat status {};
  return stat(path, &status) == 0 && status.st_dev == file.st_dev && status.st_ino == file.st_ino;
}

}  // namespace

bool IsPartOfRunningProgram(const struct stat& file) {
  if (Same(file, "/proc/self/exe")) return true;
  // The executable's own entry has an empty name; the kernel's vDSO names no file.
  const auto visit = [](dl_phdr_info* info, std::size_t, void* data) {
    const char* name = info->dlpi_name;
    return name != nullptr && *name != '\0' && Same(*static_cast<const struct stat*>(data), name)
               ? 1
               : 0;
  };
  return dl_iterate_phdr(visit, const_cast<struct stat*>(&file)) != 0;
}

}  // namespace kaleidoscope
