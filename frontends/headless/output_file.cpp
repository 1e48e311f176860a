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
#include "frontends/headless/file_replacement.h"
#include "frontends/headless/running_program.h"
#include "frontends/headless/temporary_files.h"

namespace kaleidoscope {

namespace {

constexpr std::size_t kBufferCapacity = 64 * 1024;
constexpr int kWidePipe_bytes = 1 << 20;  // fs.pipe-max-size's default

// A reader that goes away (a closed pipe) is then a write error, EPIPE, reported like
// any other, instead of a silent death by SIGPIPE. A SIGPIPE ignored already stays so.
void TakeBrokenPipesAsErrors() {
  struct sigaction current {};
  if (sigaction(SIGPIPE, nullptr, &current) == 0 && current.sa_handler == SIG_DFL) {
    signal(SIGPIPE, SIG_IGN);
  }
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
  int error_number = 0;
  const std::optional<OutputDestination> destination = FindOutputDestination(path, error_number);
  if (!destination) {
    shown_name_ = std::move(shown_name);
    return FailWithErrno(error_number);
  }
  return Open(*destination, std::move(shown_name));
}

bool OutputFile::Open(const OutputDestination& destination, std::string shown_name) {
  shown_name_ = std::move(shown_name);
  buffer_.reserve(kBufferCapacity);
  TakeBrokenPipesAsErrors();
  switch (destination.kind) {
    case OutputDestination::Kind::kDescriptor:
      return OpenDescriptor(destination.descriptor);
    case OutputDestination::Kind::kOther:
      return OpenDirect(destination.name, 0);
    case OutputDestination::Kind::kRegularFile:
      return OpenRegularFile(destination);
    case OutputDestination::Kind::kNewFile:
      break;
  }
  mode_ = NewFileMode();
  return CreateTemporaryBeside(destination.name) || OpenInPlace(destination.name, O_CREAT | O_EXCL);
}

bool OutputFile::IsTerminal() const { return descriptor_ >= 0 && isatty(descriptor_) != 0; }

bool OutputFile::OpenDescriptor(int descriptor) {
  const int flags = fcntl(descriptor, F_GETFL);
  if (flags < 0) return FailWithErrno(errno);
  if ((flags & O_ACCMODE) == O_RDONLY) return FailWithErrno(EBADF);
  descriptor_ = descriptor;
  writes_to_pipe_ = WidenIfPipe(descriptor_);
  return true;
}

bool OutputFile::OpenRegularFile(const OutputDestination& destination) {
  const std::string& name = destination.name;
  if (IsPartOfRunningProgram(destination.status)) return FailWithErrno(ETXTBSY);
  if (faccessat(AT_FDCWD, name.c_str(), W_OK, AT_EACCESS) != 0) return FailWithErrno(errno);
  if (const int refused = RefusesWriting(name)) return FailWithErrno(refused);
  if (!destination.reached_by_name || MustWriteInPlace(name, destination.status) ||
      !CreateTemporaryBeside(name)) {
    return OpenInPlace(name, 0);
  }
  mode_ = destination.status.st_mode & 0777;
  keep_owner_ = true;
  owner_ = destination.status.st_uid;
  group_ = destination.status.st_gid;
  return true;
}

// The temporary file lies in the destination's folder, so the rename stays on one file
// system and is atomic. Its name is the destination's and seven characters more, unless
// that is too long for the folder: then as much of the destination's as leaves room.
// False, with errno set and error() as it was, if it cannot be made.
bool OutputFile::CreateTemporaryBeside(const std::string& name) {
  constexpr std::string_view kSuffix = ".XXXXXX";
  temporary_ = name + std::string(kSuffix);
  descriptor_ = CreateTemporaryFile(temporary_, temporary_slot_);
  if (descriptor_ < 0 && errno == ENAMETOOLONG) {
    const std::string folder = FolderOf(name);
    const std::string last = name.substr(folder.size());
    const long longest = pathconf(folder.empty() ? "." : folder.c_str(), _PC_NAME_MAX);
    const std::size_t room = longest > 0 ? static_cast<std::size_t>(longest) : NAME_MAX;
    if (last.size() + kSuffix.size() > room && room > kSuffix.size()) {
      temporary_ = folder + last.substr(0, room - kSuffix.size()) + std::string(kSuffix);
      descriptor_ = CreateTemporaryFile(temporary_, temporary_slot_);
    }
  }
  if (descriptor_ < 0) {
    temporary_.clear();
    return false;
  }
  owns_descriptor_ = true;
  destination_ = name;
  return true;
}

// Opened for writing without truncating it: a run that fails before its first byte
// leaves the file as it was.
bool OutputFile::OpenInPlace(const std::string& name, int flags) {
  descriptor_ = open(name.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC | flags, 0666);
  if (descriptor_ < 0) return FailWithErrno(errno);
  owns_descriptor_ = true;
  in_place_ = true;
  truncate_before_writing_ = true;
  if ((flags & O_CREAT) != 0) made_in_place_ = name;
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
  if (truncate_before_writing_) {
    truncate_before_writing_ = false;
    if (ftruncate(descriptor_, 0) != 0) return FailWithErrno(errno);
  }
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
  if (in_place_) {
    // On the disk before the program says it is done, as cp does; nothing written
    // still empties the file.
    if ((truncate_before_writing_ && ftruncate(descriptor_, 0) != 0) || fsync(descriptor_) != 0) {
      FailWithErrno(errno);
      Discard();
      return false;
    }
    truncate_before_writing_ = false;
    made_in_place_.clear();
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
  // A file that was not there before goes again, as a temporary one does.
  if (!made_in_place_.empty()) unlink(made_in_place_.c_str());
  made_in_place_.clear();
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
