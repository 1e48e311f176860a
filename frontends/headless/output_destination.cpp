#include "frontends/headless/output_destination.h"

#include <fcntl.h>
#include <limits.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <memory>

namespace kaleidoscope {

namespace {

constexpr int kMostLinksFollowed = 40;  // as the kernel follows them
constexpr std::size_t kLongestDescriptorDigits = 9;

std::string LastNameOf(const std::string& path) { return path.substr(FolderOf(path).size()); }

// The folder's path without links, "." or ".."; nothing, with errno set, if it is not
// there.
std::optional<std::string> RealFolder(const std::string& folder) {
  const std::unique_ptr<char, decltype(&std::free)> real(
      realpath(folder.empty() ? "." : folder.c_str(), nullptr), &std::free);
  if (!real) return std::nullopt;
  return std::string(real.get());
}

bool AllDigits(const std::string& text) {
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The kernel's folders of this process's descriptors, as realpath names them: the
// process's own ("/proc/4711/fd") and those of its threads ("/proc/4711/task/N/fd").
class DescriptorFolders {
 public:
  DescriptorFolders() {
    if (const auto folder = RealFolder("/proc/self/fd")) process_folder_ = *folder;
  }

  // The descriptor `path` is the entry of, if it is one in these folders.
  std::optional<int> DescriptorNamed(const std::string& path) const {
    if (process_folder_.empty()) return std::nullopt;
    const std::string name = LastNameOf(path);
    if (!AllDigits(name) || name.size() > kLongestDescriptorDigits) return std::nullopt;
    const auto folder = RealFolder(FolderOf(path));
    if (!folder || !Contains(*folder)) return std::nullopt;
    return std::stoi(name);
  }

 private:
  bool Contains(const std::string& folder) const {
    if (folder == process_folder_) return true;
    // "/proc/4711" + "/task/" + digits + "/fd"
    const std::string process = process_folder_.substr(0, process_folder_.size() - 3);
    const std::string task = process + "/task/";
    if (!folder.starts_with(task) || !folder.ends_with("/fd")) return false;
    return AllDigits(folder.substr(task.size(), folder.size() - task.size() - 3));
  }

  std::string process_folder_;
};

struct Followed {
  std::optional<int> descriptor;  // the program's descriptor the links lead to
  std::string name;               // else the name they end at
};

// Where `path` ends up after its symbolic links: one of the program's descriptors, or
// the name to write. A relative link counts from the link's folder, as the kernel
// reads it. Nothing, with errno set, if a link cannot be read or the links go round.
std::optional<Followed> FollowLinks(std::string path) {
  const DescriptorFolders descriptors;
  for (int followed = 0; followed <= kMostLinksFollowed; ++followed) {
    // Before the link is read: its text names the file behind the descriptor, which is
    // another way to that file, not to the descriptor.
    if (const auto descriptor = descriptors.DescriptorNamed(path)) {
      return Followed{.descriptor = descriptor, .name = path};
    }
    struct stat status {};
    if (lstat(path.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) {
      return Followed{.descriptor = std::nullopt, .name = path};
    }
    char target[PATH_MAX];
    const ssize_t length = readlink(path.c_str(), target, sizeof target);
    if (length < 0) return std::nullopt;
    if (static_cast<std::size_t>(length) == sizeof target) {
      errno = ENAMETOOLONG;
      return std::nullopt;
    }
    const std::string link(target, static_cast<std::size_t>(length));
    path = link.starts_with('/') ? link : FolderOf(path) + link;
  }
  errno = ELOOP;
  return std::nullopt;
}

}  // namespace

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::optional<OutputDestination> FindOutputDestination(const std::string& path, int& error_number) {
  OutputDestination destination;
  std::optional<Followed> followed =
      path == "-" ? Followed{.descriptor = STDOUT_FILENO, .name = path} : FollowLinks(path);
  if (!followed) {
    error_number = errno;
    return std::nullopt;
  }
  if (followed->descriptor) {
    destination.kind = OutputDestination::Kind::kDescriptor;
    destination.descriptor = *followed->descriptor;
    if (fstat(destination.descriptor, &destination.status) != 0) {
      error_number = errno;
      return std::nullopt;
    }
    return destination;
  }
  destination.name = followed->name;
  if (stat(path.c_str(), &destination.status) != 0) {
    if (errno != ENOENT) {
      error_number = errno;
      return std::nullopt;
    }
    // Made where the links end, in a folder that must be there.
    const auto folder = RealFolder(FolderOf(destination.name));
    if (!folder) {
      error_number = errno;
      return std::nullopt;
    }
    destination.kind = OutputDestination::Kind::kNewFile;
    destination.future_name = *folder + "/" + LastNameOf(destination.name);
    return destination;
  }
  if (S_ISDIR(destination.status.st_mode)) {
    error_number = EISDIR;
    return std::nullopt;
  }
  if (!S_ISREG(destination.status.st_mode)) {
    destination.kind = OutputDestination::Kind::kOther;
    destination.name = path;
    return destination;
  }
  destination.kind = OutputDestination::Kind::kRegularFile;
  // A link the kernel resolves by itself (another process's /proc/PID/fd/N, a file
  // deleted since it was opened) has text that is no path to the file.
  struct stat named {};
  if (lstat(destination.name.c_str(), &named) != 0 || named.st_dev != destination.status.st_dev ||
      named.st_ino != destination.status.st_ino) {
    destination.reached_by_name = false;
    destination.name = path;
  }
  return destination;
}

bool SameFile(const OutputDestination& first, const OutputDestination& second) {
  using Kind = OutputDestination::Kind;
  if (first.kind == Kind::kNewFile || second.kind == Kind::kNewFile) {
    return first.kind == second.kind && first.future_name == second.future_name;
  }
  return first.status.st_dev == second.status.st_dev && first.status.st_ino == second.status.st_ino;
}

}  // namespace kaleidoscope
