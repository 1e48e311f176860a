// What an export's path names, found before anything is opened or written.
//
//   int error_number = 0;
//   const auto png = FindOutputDestination("/dev/stdout", error_number);
//   if (!png) Fail(std::strerror(error_number));
//   png->kind;                 // kDescriptor, png->descriptor 1
//   if (SameFile(*png, *gif)) ...;   // two outputs into one file
//
// A path is one of four things:
// - kDescriptor: one of the program's open descriptors. "-" is standard
//   output, and so is every path that reaches descriptor N through the
//   kernel's folder of the process's descriptors: /proc/self/fd/N,
//   /dev/fd/N, /dev/stdout, /dev/stderr, /proc/thread-self/fd/N, a symbolic
//   link to any of them. It is written through that descriptor, at its offset,
//   and never replaced: replacing the file it leads to would lose what the
//   descriptor's owner wrote there (`--png /dev/stdout >> log`).
// - kRegularFile: a regular file, `name` the one its symbolic links end at.
// - kNewFile: nothing yet; `name` is where symbolic links lead.
// - kOther: a pipe, a device or a socket, opened by its path.
#pragma once

#include <sys/stat.h>

#include <optional>
#include <string>

namespace kaleidoscope {

struct OutputDestination {
  enum class Kind { kDescriptor, kRegularFile, kNewFile, kOther };
  Kind kind = Kind::kNewFile;
  int descriptor = -1;  // kDescriptor
  std::string name;     // the rest: the path to open, after the links followed
  // A kRegularFile that the path reaches only by a link whose text leads elsewhere (the
  // kernel's links to another process's open files): it can only be written in place.
  bool reached_by_name = true;
  struct stat status {};    // of what is there (kNewFile: nothing)
  std::string future_name;  // kNewFile: the folder's real path, a slash and the name
};

// What `path` names; nothing, with `error_number` set (ENOENT for a folder that is not
// there, EISDIR, ELOOP, EBADF for a descriptor of the program's that is not open), when
// it names nothing that could be written.
std::optional<OutputDestination> FindOutputDestination(const std::string& path, int& error_number);

// The folder part of a path, with its slash ("a/b" -> "a/", "b" -> "").
std::string FolderOf(const std::string& path);

// Whether two destinations are one file: the same device and inode, or the same name
// for a file to come.
bool SameFile(const OutputDestination& first, const OutputDestination& second);

}  // namespace kaleidoscope
