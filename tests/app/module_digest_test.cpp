// The digest of a module's loaded bytes, on the test module built beside the
// test: the build's record of it, what stripping changes left out, and files
// cut short or damaged refused without reading past their end.
#include "app/module_digest.h"

#include <elf.h>
#include <gtest/gtest.h>
#include <link.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "support/test_module.h"

namespace kaleidoscope {
namespace {

// The path starts from the running executable, so the module is found whatever the working
// directory is. A file that can't be opened gives an empty vector, because the iterator of a
// failed stream already equals the end iterator.
std::vector<uint8_t> TestModuleFile() {
  const auto path =
      std::filesystem::read_symlink("/proc/self/exe").parent_path() / "kaleidoscope-test.so";
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// The header is copied out with memcpy because a byte vector promises no alignment for an
// ElfW(Ehdr). There is no length check, so the file must hold at least a whole header.
ElfW(Ehdr) HeaderOf(const std::vector<uint8_t>& file) {
  ElfW(Ehdr) header;
  std::memcpy(&header, file.data(), sizeof header);
  return header;
}

// Overwrites the header bytes in place and leaves the size alone; like HeaderOf, it needs a file
// no shorter than a header.
void PutHeader(std::vector<uint8_t>& file, const ElfW(Ehdr) & header) {
  std::memcpy(file.data(), &header, sizeof header);
}

// Walks the e_phnum entries that start at e_phoff, in steps of sizeof(ElfW(Phdr)). The offsets are
// used unchecked, so this is only for the intact module file or for copies whose program headers
// are still whole.
std::vector<ElfW(Phdr)> LoadableSegments(const std::vector<uint8_t>& file) {
  const ElfW(Ehdr) header = HeaderOf(file);
  std::vector<ElfW(Phdr)> segments;
  for (std::size_t i = 0; i < header.e_phnum; ++i) {
    ElfW(Phdr) segment;
    std::memcpy(&segment, file.data() + header.e_phoff + i * sizeof segment, sizeof segment);
    if (segment.p_type == PT_LOAD) segments.push_back(segment);
  }
  return segments;
}

// The offset just past the last loadable segment's bytes in the file.
std::size_t EndOfLoadedBytes(const std::vector<uint8_t>& file) {
  // Counts p_filesz and not p_memsz, since memory that is zero-filled at load has no bytes in the
  // file. Segments at 0 with 0x500 bytes and at 0x1000 with 0x200 bytes give 0x1200; the maximum
  // makes their order irrelevant.
  std::size_t end = 0;
  for (const ElfW(Phdr) & segment : LoadableSegments(file)) {
    end = std::max<std::size_t>(end, segment.p_offset + segment.p_filesz);
  }
  return end;
}

TEST(ModuleDigestTest, TheBuildRecordedTheDigestOfTheFileItMade) {
  // Starts with text in it, so the later comparison with "" proves that a success clears the old
  // message.
  std::string problem = "left from before";
  const auto digest = DigestOfModuleImage(TestModuleFile(), problem);
  ASSERT_TRUE(digest) << problem;
  EXPECT_EQ(*digest, kTestModuleDigest);
  EXPECT_EQ(problem, "");
  EXPECT_GT(digest->loaded_bytes, 0u);
}

// Stripping drops the section headers, the symbol table and the compiler's notes,
// which lie past the loaded bytes, and rewrites the header's fields that find them.
TEST(ModuleDigestTest, WhatStrippingChangesLeavesTheDigestAsItIs) {
  std::vector<uint8_t> file = TestModuleFile();
  std::string problem;
  const auto whole = DigestOfModuleImage(file, problem);
  ASSERT_TRUE(whole) << problem;
  // The cut must come first: it is worked out from the program headers, and the section fields
  // zeroed below would otherwise point past the new end.
  file.resize(EndOfLoadedBytes(file));
  ElfW(Ehdr) header = HeaderOf(file);
  header.e_shoff = 0;
  header.e_shnum = 0;
  header.e_shstrndx = SHN_UNDEF;
  PutHeader(file, header);
  // Compares two optionals, so a refusal of the stripped copy also fails here, and the problem
  // then says why.
  EXPECT_EQ(DigestOfModuleImage(file, problem), whole) << problem;
}

TEST(ModuleDigestTest, AChangedLoadedByteChangesTheDigest) {
  std::vector<uint8_t> file = TestModuleFile();
  std::string problem;
  const auto whole = DigestOfModuleImage(file, problem);
  ASSERT_TRUE(whole) << problem;
  std::vector<std::size_t> changed_bytes = {EI_NIDENT + 2};  // in the header: e_type
  // Takes the middle and the last byte of each segment, so a digest that stops short of a
  // segment's end is noticed.
  for (const ElfW(Phdr) & segment : LoadableSegments(file)) {
    changed_bytes.push_back(segment.p_offset + segment.p_filesz / 2);
    changed_bytes.push_back(segment.p_offset + segment.p_filesz - 1);
  }
  for (const std::size_t at : changed_bytes) {
    // Starts again from the intact file each time, so every digest differs from the whole one by a
    // single flipped bit.
    std::vector<uint8_t> changed = file;
    changed[at] ^= 0x01;
    const auto digest = DigestOfModuleImage(changed, problem);
    // Either outcome will do: a changed byte in the header may make the file refused instead of
    // giving another digest.
    EXPECT_TRUE(!digest || *digest != *whole) << "byte " << at;
  }
}

TEST(ModuleDigestTest, FilesCutShortOrDamagedAreRefusedWithoutReadingPastTheirEnd) {
  const std::vector<uint8_t> file = TestModuleFile();
  const ElfW(Ehdr) header = HeaderOf(file);
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    std::string problem;
  };
  const auto cut = [&](std::size_t size) {
    return std::vector<uint8_t>(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(size));
  };
  // Applies one change to a copy of the good header and puts it into a copy of the file, so each
  // case is damaged in a single respect.
  const auto with_header = [&](auto change) {
    std::vector<uint8_t> bytes = file;
    ElfW(Ehdr) changed = header;
    change(changed);
    PutHeader(bytes, changed);
    return bytes;
  };
  std::vector<uint8_t> other_class = file;
  // Switches to whichever class the module does not have, so the case holds in 32-bit and 64-bit
  // builds alike.
  other_class[EI_CLASS] = other_class[EI_CLASS] == ELFCLASS64 ? ELFCLASS32 : ELFCLASS64;
  // For the far program headers, e_phoff is 8 below the type's maximum. With 64-bit fields, adding
  // one 56-byte entry wraps round to 47, so a check on the plain sum would take the table to lie
  // inside the file.
  const Case cases[] = {
      {"empty", {}, "is not a shared library"},
      {"not ELF", {'#', '!', '/', 'b', 'i', 'n', '/', 's', 'h', '\n'}, "is not a shared library"},
      {"another class", other_class, "is not a shared library of this system"},
      {"an executable", with_header([](ElfW(Ehdr) & h) { h.e_type = ET_EXEC; }),
       "is not a shared library of this system"},
      {"half a header", cut(sizeof header / 2), "is cut short"},
      {"the header alone", cut(sizeof header), "is cut short"},
      {"half the loaded bytes", cut(EndOfLoadedBytes(file) / 2), "is cut short"},
      {"all but the last loaded byte", cut(EndOfLoadedBytes(file) - 1), "is cut short"},
      {"program headers far away",
       with_header([](ElfW(Ehdr) & h) { h.e_phoff = ~decltype(h.e_phoff){0} - 8; }),
       "is cut short"},
      {"no loadable segment", with_header([](ElfW(Ehdr) & h) { h.e_phnum = 0; }),
       "is not a shared library"},
  };
  for (const Case& c : cases) {
    std::string problem;
    EXPECT_FALSE(DigestOfModuleImage(c.bytes, problem)) << c.what;
    EXPECT_EQ(problem, c.problem) << c.what;
  }
}

}  // namespace
}  // namespace kaleidoscope
