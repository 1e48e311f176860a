// Writing an output: replaced whole or written through, never left half done.
#include "frontends/headless/output_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "frontends/headless/output_destination.h"

namespace kaleidoscope {
namespace {

namespace fs = std::filesystem;

// Runs OutputFile against real files, links and pipes in a folder made for each test and removed
// after it. A write goes through Open, Write and Commit, and an object destroyed without Commit
// must leave the old contents. The tests prove this by reading the target back and by counting
// directory entries: a leftover temporary file makes the count one too high. The folder
// `elsewhere` is there from the start, so the expected counts include it.
class OutputFileTest : public ::testing::Test {
 protected:
  // The process id in the name keeps test programs running at the same time out of each other's
  // folders.
  OutputFileTest() {
    folder_ = fs::temp_directory_path() / ("kaleidoscope-output-" + std::to_string(getpid()));
    fs::create_directories(folder_ / "elsewhere");
  }
  ~OutputFileTest() override { fs::remove_all(folder_); }

  std::string Path(const std::string& name) const { return (folder_ / name).string(); }
  // A file that cannot be opened reads as an empty string. On a pipe this blocks until a writer
  // opens it and returns once the writer has closed it.
  static std::string Contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  static void Put(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
  }
  // Stops at the first step that fails. The OutputFile is destroyed on return, so callers that
  // count entries afterwards see the folder after its cleanup.
  static bool Write(const std::string& path, const std::string& text, std::string* error) {
    OutputFile file;
    const bool done =
        file.Open(path, "'" + path + "'") && file.Write(text.data(), text.size()) && file.Commit();
    if (error != nullptr) *error = file.error();
    return done;
  }
  // Every name in the folder and below, links included.
  std::size_t Entries() const {
    return static_cast<std::size_t>(std::distance(fs::recursive_directory_iterator(folder_),
                                                  fs::recursive_directory_iterator{}));
  }
  static std::size_t EntriesIn(const fs::path& folder) {
    return static_cast<std::size_t>(
        std::distance(fs::directory_iterator(folder), fs::directory_iterator{}));
  }
  // The mask drops the file type and keeps the permission, set-id and sticky bits. If stat fails
  // the zeroed struct gives 0.
  static mode_t Mode(const std::string& path) {
    struct stat status {};
    stat(path.c_str(), &status);
    return status.st_mode & 07777;
  }

  fs::path folder_;
};

TEST_F(OutputFileTest, AReplacedFileKeepsItsPermissionBitsAndNoTemporaryStays) {
  const std::string path = Path("picture.png");
  Put(path, "old");
  // An unusual mode on purpose: a new file under the common umask 022 would get 0644, so finding
  // 0604 later shows that the bits were carried over.
  chmod(path.c_str(), 0604);
  const std::string big(200'000, 'x');  // more than the buffer: written past it, in order
  OutputFile file;
  ASSERT_TRUE(file.Open(path, "'picture.png'"));
  ASSERT_TRUE(file.Write("ab", 2));
  ASSERT_TRUE(file.Write(big.data(), big.size()));
  ASSERT_TRUE(file.Write("cd", 2));
  EXPECT_EQ(Contents(path), "old") << "nothing in place before the commit";
  ASSERT_TRUE(file.Commit()) << file.error();
  EXPECT_EQ(Contents(path), "ab" + big + "cd");
  EXPECT_EQ(Mode(path), 0604u);
  EXPECT_EQ(Entries(), 2u);  // elsewhere/ and the picture
}

TEST_F(OutputFileTest, ANewFileTakesTheUmasksMode) {
  // The umask holds for the whole process, so it is put back before the check. A new file gets
  // 0666 without the bits of 027, which is 0640.
  const mode_t mask = umask(027);
  ASSERT_TRUE(Write(Path("new.png"), "new", nullptr));
  umask(mask);
  EXPECT_EQ(Mode(Path("new.png")), 0640u);
}

TEST_F(OutputFileTest, SymbolicLinksAreFollowedToTheFileTheyNameWhichIsReplaced) {
  const std::string target = Path("elsewhere/target.png");
  Put(target, "old");
  chmod(target.c_str(), 0640);
  // A relative link is resolved from the folder the link is in, not from the working directory;
  // the dangling link below therefore names `elsewhere/missing.png`.
  fs::create_symlink("elsewhere/target.png", Path("relative.png"));
  fs::create_symlink(Path("relative.png"), Path("chain.png"));  // a link to a link
  fs::create_symlink("missing.png", Path("elsewhere/dangling.png"));
  {
    OutputFile file;
    ASSERT_TRUE(file.Open(Path("chain.png"), "'chain.png'"));
    ASSERT_TRUE(file.Write("new", 3));
    // The temporary file lies beside the target, on its file system, not beside a link.
    EXPECT_EQ(EntriesIn(folder_ / "elsewhere"), 3u);
    ASSERT_TRUE(file.Commit()) << file.error();
  }
  std::string error;
  EXPECT_TRUE(fs::is_symlink(Path("chain.png")));
  EXPECT_TRUE(fs::is_symlink(Path("relative.png")));
  EXPECT_EQ(Contents(target), "new");
  EXPECT_EQ(Mode(target), 0640u);
  // A link to nothing yet makes the file it names, beside the link.
  ASSERT_TRUE(Write(Path("elsewhere/dangling.png"), "made", &error)) << error;
  EXPECT_EQ(Contents(Path("elsewhere/missing.png")), "made");
  // The folder `elsewhere`, the target, the dangling link, the file it now leads to, and the two
  // links at the top.
  EXPECT_EQ(Entries(), 6u);
}

TEST_F(OutputFileTest, WhatCannotBeWrittenFailsNamingTheCauseAndLeavesNothing) {
  fs::create_symlink("loop-b", Path("loop-a"));
  fs::create_symlink("loop-a", Path("loop-b"));
  struct Case {
    std::string path;
    std::string cause;
  };
  // The first three paths can be refused before any data is written. `/dev/full` is a Linux device
  // that opens normally and fails on writing, so its error has to come through from a later step.
  for (const Case& c : {Case{Path("no-such-folder/x.png"), "No such file or directory"},
                        Case{Path("elsewhere"), "Is a directory"},
                        Case{Path("loop-a"), "Too many levels of symbolic links"},
                        Case{"/dev/full", "No space left on device"}}) {
    std::string error;
    EXPECT_FALSE(Write(c.path, "data", &error)) << c.path;
    EXPECT_EQ(error, "cannot write '" + c.path + "': " + c.cause);
  }
  // The folder `elsewhere` and the two looping links, which are counted but not followed.
  EXPECT_EQ(Entries(), 3u);
}

TEST_F(OutputFileTest, AFileGivenUpLeavesTheOldOneAndNoTemporary) {
  const std::string path = Path("kept.png");
  Put(path, "old");
  {
    OutputFile file;
    ASSERT_TRUE(file.Open(path, "'kept.png'"));
    ASSERT_TRUE(file.Write("half", 4));
    EXPECT_EQ(Entries(), 3u) << "the temporary file beside it";
    // A failure reported from outside has to stick: the Commit after it must refuse, although
    // every write so far succeeded.
    file.Fail("the encoder failed");
    EXPECT_FALSE(file.Commit());
    EXPECT_EQ(file.error(), "cannot write 'kept.png': the encoder failed");
  }
  {
    OutputFile file;  // ended without a commit, as by a failure elsewhere
    ASSERT_TRUE(file.Open(path, "'kept.png'"));
    ASSERT_TRUE(file.Write("half", 4));
  }
  EXPECT_EQ(Contents(path), "old");
  EXPECT_EQ(Entries(), 2u);
}

// A signal that ends the program takes the temporary file with it, and the process
// still dies by that signal.
TEST_F(OutputFileTest, AnEndingSignalRemovesTheTemporaryFile) {
  const std::string path = Path("signalled.png");
  Put(path, "old");
  // The statement runs in a child process, which is the one that dies; the checks after it run in
  // the parent on the same folder.
  EXPECT_EXIT(
      {
        OutputFile file;
        if (file.Open(path, "'signalled.png'") && file.Write("half", 4) && Entries() == 3) {
          // Reached only when the temporary file really exists (`elsewhere`, the old file and the
          // temporary one make 3). Otherwise the child ends without the signal and the test fails,
          // so passing means there was something to remove.
          raise(SIGTERM);
        }
      },
      testing::KilledBySignal(SIGTERM), "");
  EXPECT_EQ(Contents(path), "old");
  EXPECT_EQ(Entries(), 2u);
}

TEST_F(OutputFileTest, APipeIsWrittenThroughNotReplaced) {
  const std::string path = Path("pipe");
  ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
  // Opening a pipe for writing needs a reader at the other end, so the reader has its own thread.
  // It finishes only when the writer closes the pipe.
  auto reader = std::async(std::launch::async, [&] { return Contents(path); });
  std::string error;
  ASSERT_TRUE(Write(path, "through the pipe", &error)) << error;
  EXPECT_EQ(reader.get(), "through the pipe");
  EXPECT_TRUE(fs::is_fifo(path));
  EXPECT_EQ(Entries(), 2u);
}

// Blocks go into a pipe by reference from pipes of the file's own; whatever the reader
// takes at a time, they arrive whole, in order, between the bytes written around them.
TEST_F(OutputFileTest, BlocksIntoAPipeArriveWholeAndInOrderHoweverTheReaderTakesThem) {
  const std::string path = Path("pipe");
  ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
  // A fixed seed gives the same bytes on each run, and random contents make a lost, repeated or
  // swapped piece visible.
  std::mt19937 random(5);
  const auto block = [&](std::size_t size) {
    std::string bytes(size, '\0');
    for (char& c : bytes) c = static_cast<char>(random());
    return bytes;
  };
  // A video frame's size, a small block, and one larger than a pipe holds.
  const std::string frame = block(921'606), small = block(10), large = block(3'000'000);
  struct Step {
    const std::string* bytes;
    // Tells WriteBlock that the block equals the one passed to it just before. The steps set it
    // only where the same string is repeated; the bytes written in between do not matter.
    bool same_as_last;
  };
  const std::vector<Step> steps = {
      {&frame, false}, {&frame, true}, {&frame, true},  {&small, false}, {&small, true},
      {&frame, false}, {&frame, true}, {&large, false}, {&large, true},  {&frame, false},
      {&frame, true},  {&frame, true}, {&frame, true},  {&frame, true},  {&frame, true}};
  auto reader = std::async(std::launch::async, [&] {
    // Slowly, in pieces of any size, so that the writer often finds the pipe full.
    std::mt19937 pieces(6);
    std::string read;
    std::vector<char> buffer(1 << 20);
    const int descriptor = open(path.c_str(), O_RDONLY);
    for (ssize_t n = 1; n > 0;) {
      // Asks for 1 to 1,048,576 bytes. The 1 is needed because a read of zero bytes returns 0,
      // which the loop would take for the end of the pipe.
      n = ::read(descriptor, buffer.data(), 1 + pieces() % buffer.size());
      if (n > 0) read.append(buffer.data(), static_cast<std::size_t>(n));
      if (pieces() % 8 == 0) std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    close(descriptor);
    return read;
  });
  std::string expected;
  OutputFile file;
  ASSERT_TRUE(file.Open(path, "'pipe'"));
  for (const Step& step : steps) {
    ASSERT_TRUE(file.Write("FRAME\n", 6));
    ASSERT_TRUE(file.WriteBlock(step.bytes->data(), step.bytes->size(), step.same_as_last))
        << file.error();
    expected += "FRAME\n" + *step.bytes;
  }
  // Must come before reader.get(): the reader waits for the end of the pipe, and `file` lives
  // until the test ends, so it is the commit that has to close the writing end.
  ASSERT_TRUE(file.Commit()) << file.error();
  const std::string read = reader.get();
  ASSERT_EQ(read.size(), expected.size());
  // Not EXPECT_EQ, which would print both strings, about 16 MB each, on a mismatch.
  EXPECT_TRUE(read == expected);
}

// A file with other names is written in place: every name sees the new bytes, and a
// write given up before its first byte leaves the old ones.
TEST_F(OutputFileTest, AFileWithOtherNamesIsWrittenInPlace) {
  const std::string path = Path("linked.png");
  Put(path, "old");
  // Renaming a new file over `linked.png` would leave `other-name.png` with the old bytes, as the
  // two names would no longer share a file.
  fs::create_hard_link(path, Path("other-name.png"));
  {
    OutputFile file;
    ASSERT_TRUE(file.Open(path, "'linked.png'"));
    ASSERT_TRUE(file.Write("half", 4));  // buffered, not yet in the file
  }
  EXPECT_EQ(Contents(path), "old");
  std::string error;
  ASSERT_TRUE(Write(path, "new", &error)) << error;
  EXPECT_EQ(Contents(Path("other-name.png")), "new");
  // Still 2, so both names belong to one file; a replacement would have left a count of 1.
  EXPECT_EQ(fs::hard_link_count(path), 2u);
  EXPECT_EQ(Entries(), 3u);
}

TEST_F(OutputFileTest, DestinationsAreFoundBeforeAnythingIsOpened) {
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  Put(Path("file.png"), "old");
  fs::create_hard_link(Path("file.png"), Path("hard.png"));
  fs::create_symlink("file.png", Path("soft.png"));
  using Kind = OutputDestination::Kind;
  struct Case {
    std::string path;
    Kind kind;
    int descriptor;
  };
  const std::string pipe_end = std::to_string(ends[1]);
  // "-" stands for standard output, descriptor 1. Paths that lead to an open descriptor give its
  // number, and all others give -1. The link `soft.png` is reported as the regular file it leads
  // to.
  for (const Case& c :
       {Case{"-", Kind::kDescriptor, 1}, Case{"/dev/fd/" + pipe_end, Kind::kDescriptor, ends[1]},
        Case{"/proc/self/fd/" + pipe_end, Kind::kDescriptor, ends[1]},
        Case{"/proc/thread-self/fd/" + pipe_end, Kind::kDescriptor, ends[1]},
        Case{Path("soft.png"), Kind::kRegularFile, -1}, Case{Path("new.png"), Kind::kNewFile, -1},
        Case{"/dev/null", Kind::kOther, -1}}) {
    int error_number = 0;
    const auto destination = FindOutputDestination(c.path, error_number);
    ASSERT_TRUE(destination) << c.path << ": " << std::strerror(error_number);
    EXPECT_EQ(destination->kind, c.kind) << c.path;
    EXPECT_EQ(destination->descriptor, c.descriptor) << c.path;
  }
  int error_number = 0;
  EXPECT_FALSE(FindOutputDestination("/dev/fd/999", error_number));
  EXPECT_EQ(error_number, EBADF);
  // Dereferences both results unchecked, so it may be used only with paths that are known to be
  // found.
  const auto same = [](const std::string& first, const std::string& second) {
    int ignored = 0;
    return SameFile(*FindOutputDestination(first, ignored),
                    *FindOutputDestination(second, ignored));
  };
  EXPECT_TRUE(same(Path("file.png"), Path("hard.png")));
  EXPECT_TRUE(same(Path("file.png"), Path("soft.png")));
  // Neither path exists yet, so there is no file to compare; they match because both lead to the
  // same name in the same folder.
  EXPECT_TRUE(same(Path("new.png"), Path("elsewhere/../new.png")));
  EXPECT_TRUE(same("/dev/fd/" + pipe_end, "/proc/self/fd/" + pipe_end));
  EXPECT_FALSE(same(Path("new.png"), Path("elsewhere/new.png")));
  EXPECT_FALSE(same(Path("file.png"), Path("new.png")));
  close(ends[0]);
  close(ends[1]);
}

TEST_F(OutputFileTest, AReadOnlyFileIsRefusedAsCpRefusesIt) {
  // Permission bits do not stop root, so the refusal could not be seen.
  if (geteuid() == 0) GTEST_SKIP() << "root may write any file (tests/scripts/output_files.sh)";
  const std::string path = Path("locked.png");
  Put(path, "old");
  // The folder itself stays writable, so a rename over the file would succeed. The refusal has to
  // come from the file's own permissions.
  chmod(path.c_str(), 0444);
  std::string error;
  EXPECT_FALSE(Write(path, "new", &error));
  EXPECT_EQ(error, "cannot write '" + path + "': Permission denied");
  EXPECT_EQ(Contents(path), "old");
}

}  // namespace
}  // namespace kaleidoscope
