#include "frontends/headless/file_replacement.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "frontends/headless/output_destination.h"

namespace kaleidoscope {

namespace {

// The attributes the kernel tells of `name`, with the mask of those it can tell.
bool FileAttributes(const std::string& name, uint64_t& attributes, uint64_t& known) {
  struct statx status {};
  if (statx(AT_FDCWD, name.c_str(), 0, STATX_BASIC_STATS, &status) != 0) return false;
  attributes = status.stx_attributes;
  known = status.stx_attributes_mask;
  return true;
}

bool IsMountPoint(const std::string& name, const struct stat& status) {
  uint64_t attributes = 0;
  uint64_t known = 0;
  if (FileAttributes(name, attributes, known) && (known & STATX_ATTR_MOUNT_ROOT) != 0) {
    return (attributes & STATX_ATTR_MOUNT_ROOT) != 0;
  }
  // A kernel that does not tell: a file on another device than its folder is mounted.
  const std::string folder = FolderOf(name);
  struct stat folder_status {};
  return stat(folder.empty() ? "." : folder.c_str(), &folder_status) == 0 &&
         folder_status.st_dev != status.st_dev;
}

// In a sticky folder only the file's owner, the folder's owner and a privileged
// process may take the file's name away.
bool StickyFolderKeepsName(const std::string& name, const struct stat& status) {
  const std::string folder = FolderOf(name);
  struct stat folder_status {};
  if (stat(folder.empty() ? "." : folder.c_str(), &folder_status) != 0) return false;
  const uid_t user = geteuid();
  return (folder_status.st_mode & S_ISVTX) != 0 && user != 0 && user != status.st_uid &&
         user != folder_status.st_uid;
}

}  // namespace

bool MustWriteInPlace(const std::string& name, const struct stat& status) {
  return status.st_nlink > 1 || IsMountPoint(name, status) || StickyFolderKeepsName(name, status);
}

int RefusesWriting(const std::string& name) {
  uint64_t attributes = 0;
  uint64_t known = 0;
  if (!FileAttributes(name, attributes, known)) return 0;
  const uint64_t kept = (STATX_ATTR_IMMUTABLE | STATX_ATTR_APPEND) & known;
  return (attributes & kept) != 0 ? EPERM : 0;
}

}  // namespace kaleidoscope
