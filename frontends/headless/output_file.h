// One file the program writes, complete or not at all wherever it can be.
//
//   OutputFile file;
//   if (!file.Open("out.png", "'out.png'")) Fail(file.error());
//   file.Write(bytes, size);                  // buffered; false once anything failed
//   if (!file.Commit()) Fail(file.error());   // "cannot write 'out.png': No space left on device"
//
// What the path names (output_destination.h) decides how it is written, and
// Open decides it, before anything is written:
// - a regular file, or nothing yet: written to a temporary file beside it and
//   renamed over it at Commit, so that nobody ever sees half a file; a
//   replaced file keeps its permission bits (and its owner where that may be
//   kept), and one that may not be written is refused as cp refuses it, the
//   running program's own files too ("Text file busy");
// - such a file that a rename cannot replace (file_replacement.h), or where
//   no temporary file can be made: written in place as cp writes it,
//   truncated just before the first byte goes in and synced to the disk at
//   Commit;
// - a symbolic link: followed to the file it names, which is written so, and
//   the link stays;
// - one of the program's open descriptors ("-", /dev/stdout, /dev/fd/N):
//   written through that descriptor at its offset, never replaced;
// - anything else (a pipe, a terminal, a character device such as /dev/null):
//   opened and written through, for it cannot be replaced.
// A temporary file is removed by every ending but SIGKILL (temporary_files.h).
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "frontends/headless/output_destination.h"

namespace kaleidoscope {

class OutputFile {
 public:
  OutputFile() = default;
  ~OutputFile() {
    Discard();
    ClosePipe(held_block_);
    ClosePipe(relay_);
  }
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Gets `path` ready for writing ("-" is standard output); `shown_name` is how messages
  // name it. False, with error() set, if it cannot be written.
  bool Open(const std::string& path, std::string shown_name);

  // The same for a destination found already.
  bool Open(const OutputDestination& destination, std::string shown_name);

  // Whether what it writes to is a terminal; false before Open.
  bool IsTerminal() const;

  // Appends `size` bytes; false, with error() set, from the first failure on.
  bool Write(const void* data, std::size_t size);

  // Appends a block that, when `same_as_last`, holds the same bytes as the block given
  // here last (a video's frame while the picture stands still). Into a pipe, every
  // block up to a pipe's size is copied once into a pipe of the file's own, and each
  // time it is written it goes from there by reference (tee, splice), not copied again.
  bool WriteBlock(const void* data, std::size_t size, bool same_as_last);

  // Puts everything written in place: flushed, closed and, for a replacement, renamed
  // over the destination. False, with error() set, if any of it failed; the temporary
  // file is gone then.
  bool Commit();

  // Removes the temporary file, if there is one, and closes the file.
  void Discard();

  // Marks the file failed for `cause` (what an encoder found) unless it failed already;
  // returns false. Commit then fails.
  bool Fail(std::string_view cause);

  // "cannot write NAME: cause"; empty while nothing has failed.
  const std::string& error() const { return error_; }

 private:
  bool FailWithErrno(int error_number);
  bool OpenDescriptor(int descriptor);
  bool OpenDirect(const std::string& path, int flags);
  bool OpenRegularFile(const OutputDestination& destination);
  bool CreateTemporaryBeside(const std::string& name);
  bool OpenInPlace(const std::string& name, int flags);
  bool WriteAll(const uint8_t* data, std::size_t size);
  bool Flush();
  void HoldBlock(const uint8_t* data, std::size_t size);
  static bool OpenPipe(int (&ends)[2], std::size_t size);
  static void ClosePipe(int (&ends)[2]);

  int descriptor_ = -1;
  bool owns_descriptor_ = false;
  std::string shown_name_;
  std::string destination_;  // what the temporary file becomes; empty when written through
  std::string temporary_;
  bool in_place_ = false;                 // an existing file written over, or a new one made
  bool truncate_before_writing_ = false;  // in place, until the first byte goes in
  std::string made_in_place_;             // a new file made in place, until Commit
  int temporary_slot_ = -1;
  mode_t mode_ = 0;
  bool keep_owner_ = false;
  uid_t owner_ = 0;
  gid_t group_ = 0;
  bool writes_to_pipe_ = false;
  int held_block_[2] = {-1, -1};  // a pipe holding the last block, when it holds one
  int relay_[2] = {-1, -1};       // an empty pipe between writes, through which it goes
  std::vector<uint8_t> buffer_;
  std::string error_;
};

}  // namespace kaleidoscope
