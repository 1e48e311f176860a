#include "frontends/headless/output_file.h"

#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>

#include "frontends/console/write_waiting.h"
#include "frontends/headless/temporary_files.h"

namespace kaleidoscope {

namespace {

constexpr std::size_t kBufferCapacity = 64 * 1024;
constexpr int kWidePipe_bytes = 1 << 20;  // fs.pipe-max-size's default
constexpr int kMostLinksFollowed = 40;    // as the kernel follows them

// A reader that goes away (a closed pipe) is then a write error, EPIPE, reported like
// any other, instead of a silent death by SIGPIPE. A SIGPIPE ignored already stays so.
void TakeBrokenPipesAsErrors() {
  struct sigaction current {};
  if (sigaction(SIGPIPE, nullptr, &current) == 0 && current.sa_handler == SIG_DFL) {
    signal(SIGPIPE, SIG_IGN);
  }
}

// The folder part of a path, with its slash ("a/b" -> "a/", "b" -> "").
std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// The name that `path` ends up at after its symbolic links: the name to replace. A
// relative link counts from the link's folder, as the kernel reads it. Nothing, with
// errno set, if a link cannot be read or the links go round.
std::optional<std::string> FollowLinks(std::string path) {
  for (int followed = 0; followed <= kMostLinksFollowed; ++followed) {
    struct stat status {};
    if (lstat(path.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) return path;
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

// True for a pipe, whose buffer is then made as large as the system lets anyone make
// it: a video stream passes in a few large steps instead of many 64 KiB ones, each a
// switch between the writer and the reader. Failing that, the pipe stays as it is.
bool WidenIfPipe(int descriptor) {
  struct stat status {};
  if (fstat(descriptor, &status) != 0 || !S_ISFIFO(status.st_mode)) return false;
  fcntl(descriptor, F_SETPIPE_SZ, kWidePipe_bytes);
  return true;
}

mode_t NewFileMode() {
  const mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

}  // namespace

bool OutputFile::Open(const std::string& path, std::string shown_name) {
  shown_name_ = std::move(shown_name);
  buffer_.reserve(kBufferCapacity);
  TakeBrokenPipesAsErrors();
  if (path == "-") {
    descriptor_ = STDOUT_FILENO;
    writes_to_pipe_ = WidenIfPipe(descriptor_);
    return true;
  }
  struct stat target {};
  const bool exists = stat(path.c_str(), &target) == 0;
  if (!exists && errno != ENOENT) return FailWithErrno(errno);
  if (exists && S_ISDIR(target.st_mode)) return FailWithErrno(EISDIR);
  if (exists && !S_ISREG(target.st_mode)) return OpenDirect(path, 0);
  const std::optional<std::string> name = FollowLinks(path);
  if (!name) return FailWithErrno(errno);
  if (exists) {
    // A link the kernel resolves by itself (/dev/stdout onto a file shows it as
    // /proc/self/fd/1, whose text is no path to it) cannot be replaced by name.
    struct stat named {};
    if (lstat(name->c_str(), &named) != 0 || named.st_dev != target.st_dev ||
        named.st_ino != target.st_ino) {
      return OpenDirect(path, O_TRUNC);
    }
    if (faccessat(AT_FDCWD, name->c_str(), W_OK, AT_EACCESS) != 0) return FailWithErrno(errno);
    mode_ = target.st_mode & 0777;
    keep_owner_ = true;
    owner_ = target.st_uid;
    group_ = target.st_gid;
  } else {
    mode_ = NewFileMode();
  }
  // The temporary file lies in the destination's folder, so the rename stays on one file
  // system and is atomic.
  temporary_ = *name + ".XXXXXX";
  descriptor_ = CreateTemporaryFile(temporary_, temporary_slot_);
  if (descriptor_ < 0) {
    temporary_.clear();
    return FailWithErrno(errno);
  }
  owns_descriptor_ = true;
  destination_ = *name;
  return true;
}

bool OutputFile::OpenDirect(const std::string& path, int flags) {
  descriptor_ = open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC | flags);
  if (descriptor_ < 0) return FailWithErrno(errno);
  owns_descriptor_ = true;
  writes_to_pipe_ = WidenIfPipe(descriptor_);
  return true;
}

bool OutputFile::Write(const void* data, std::size_t size) {
  if (!error_.empty()) return false;
  const auto* bytes = static_cast<const uint8_t*>(data);
  if (buffer_.size() + size <= kBufferCapacity) {
    buffer_.insert(buffer_.end(), bytes, bytes + size);
    return true;
  }
  if (!Flush()) return false;
  if (size >= kBufferCapacity) return WriteAll(bytes, size);
  buffer_.insert(buffer_.end(), bytes, bytes + size);
  return true;
}

bool OutputFile::WriteBlock(const void* data, std::size_t size, bool same_as_last) {
  if (!error_.empty()) return false;
  if (!writes_to_pipe_) return Write(data, size);
  if (!Flush()) return false;
  const auto* bytes = static_cast<const uint8_t*>(data);
  if (!same_as_last || held_block_[0] < 0) HoldBlock(bytes, size);
  if (held_block_[0] < 0) return WriteAll(bytes, size);
  // tee duplicates the held block whole into the empty relay, which splice then moves
  // into the output as the reader makes room: the pages go by reference, never copied.
  // (tee straight into the output would duplicate only what fits at that moment, and
  // always from the block's start, so the rest would have to be copied.)
  ssize_t duplicated = 0;
  do {
    duplicated = tee(held_block_[0], relay_[1], size, SPLICE_F_NONBLOCK);
  } while (duplicated < 0 && errno == EINTR);
  if (duplicated < 0) return FailWithErrno(errno);
  const auto relayed = static_cast<std::size_t>(duplicated);
  for (std::size_t moved = 0; moved < relayed;) {
    const ssize_t spliced = splice(relay_[0], nullptr, descriptor_, nullptr, relayed - moved, 0);
    if (spliced < 0 && errno == EINTR) continue;
    if (spliced < 0 && errno == EAGAIN && AwaitRoom(descriptor_, kNoStallLimit)) continue;
    if (spliced < 0) return FailWithErrno(errno);
    if (spliced == 0) return FailWithErrno(EIO);  // the relay cannot run dry before this
    moved += static_cast<std::size_t>(spliced);
  }
  return WriteAll(bytes + relayed, size - relayed);
}

// Copies the block into a pipe of its own, which keeps it for tee, and opens the relay
// once; a block too large for one pipe is not held.
void OutputFile::HoldBlock(const uint8_t* data, std::size_t size) {
  ClosePipe(held_block_);
  if (size > static_cast<std::size_t>(kWidePipe_bytes)) return;
  if (relay_[0] < 0 && !OpenPipe(relay_, size)) return;
  if (!OpenPipe(held_block_, size) ||
      write(held_block_[1], data, size) != static_cast<ssize_t>(size)) {
    ClosePipe(held_block_);
  }
}

// A pipe that takes `size` bytes; filling it must not wait for a reader that never
// comes. False, with the pipe closed, if there is none such.
bool OutputFile::OpenPipe(int (&ends)[2], std::size_t size) {
  if (pipe2(ends, O_CLOEXEC) != 0) {
    ends[0] = ends[1] = -1;
    return false;
  }
  const int capacity = fcntl(ends[1], F_SETPIPE_SZ, kWidePipe_bytes);
  if (capacity < 0 || static_cast<std::size_t>(capacity) < size ||
      fcntl(ends[1], F_SETFL, O_NONBLOCK) != 0) {
    ClosePipe(ends);
    return false;
  }
  return true;
}

void OutputFile::ClosePipe(int (&ends)[2]) {
  for (int& end : ends) {
    if (end >= 0) close(end);
    end = -1;
  }
}

bool OutputFile::Flush() {
  if (buffer_.empty()) return true;
  const bool written = WriteAll(buffer_.data(), buffer_.size());
  buffer_.clear();
  return written;
}

bool OutputFile::WriteAll(const uint8_t* data, std::size_t size) {
  // A pipe or terminal left non-blocking by whoever started the program is waited for
  // as a blocking one would be.
  if (!WriteWaiting(descriptor_, data, size, kNoStallLimit)) return FailWithErrno(errno);
  return true;
}

bool OutputFile::Commit() {
  if (!error_.empty() || !Flush()) {
    Discard();
    return false;
  }
  if (!destination_.empty()) {
    // The owner first: changing it may clear permission bits. Keeping someone else's
    // ownership needs privileges the program may lack; then the group alone, if it may be
    // kept, else the file is the writer's.
    if (keep_owner_ && (owner_ != geteuid() || group_ != getegid())) {
      const bool kept = fchown(descriptor_, owner_, group_) == 0 ||
                        fchown(descriptor_, static_cast<uid_t>(-1), group_) == 0;
      static_cast<void>(kept);
    }
    if (fchmod(descriptor_, mode_) != 0) {
      FailWithErrno(errno);
      Discard();
      return false;
    }
  }
  if (owns_descriptor_) {
    const int closed = close(descriptor_);
    descriptor_ = -1;
    owns_descriptor_ = false;
    if (closed != 0 && errno != EINTR) {
      FailWithErrno(errno);
      Discard();
      return false;
    }
  }
  descriptor_ = -1;
  if (destination_.empty()) return true;
  if (rename(temporary_.c_str(), destination_.c_str()) != 0) {
    FailWithErrno(errno);
    Discard();
    return false;
  }
  ForgetTemporaryFile(temporary_slot_);
  temporary_slot_ = -1;
  temporary_.clear();
  return true;
}

void OutputFile::Discard() {
  if (owns_descriptor_) close(descriptor_);
  owns_descriptor_ = false;
  descriptor_ = -1;
  if (!temporary_.empty()) {
    unlink(temporary_.c_str());
    ForgetTemporaryFile(temporary_slot_);
    temporary_slot_ = -1;
    temporary_.clear();
  }
}

bool OutputFile::Fail(std::string_view cause) {
  if (error_.empty()) error_ = "cannot write " + shown_name_ + ": " + std::string(cause);
  return false;
}

bool OutputFile::FailWithErrno(int error_number) { return Fail(std::strerror(error_number)); }

}  // namespace kaleidoscope
