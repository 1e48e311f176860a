/*
 * Checks that a byte buffer is an ELF shared object of this machine's class and byte order, then
 * folds the bytes of its PT_LOAD segments into one hash and counts them. The checks go from the
 * outside in: identification bytes, full header, program header table, then each segment's range,
 * and later steps rely on the bounds that earlier ones proved. A failure leaves a phrase in
 * `problem` that reads on after the module's name; success clears it.
 */
#include "app/module_digest.h"

#include <elf.h>
#include <link.h>

#include <cstddef>
#include <cstring>

namespace kaleidoscope {

namespace {

using Header = ElfW(Ehdr);
using ProgramHeader = ElfW(Phdr);

constexpr uint64_t kFnvOffsetBasis = 0xcbf29ce484222325u;
constexpr uint64_t kFnvPrime = 0x100000001b3u;

constexpr unsigned char kOwnClass = sizeof(void*) == 8 ? ELFCLASS64 : ELFCLASS32;
constexpr unsigned char kOwnByteOrder =
    __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__ ? ELFDATA2LSB : ELFDATA2MSB;

// Whether `offset` is in one of the header's fields that locate the section headers,
// which strip rewrites and the dynamic loader never reads.
bool InSectionHeaderFields(uint64_t offset) {
  struct Field {
    std::size_t start;
    std::size_t size;
  };
  constexpr Field kFields[] = {{offsetof(Header, e_shoff), sizeof(Header::e_shoff)},
                               {offsetof(Header, e_shnum), sizeof(Header::e_shnum)},
                               {offsetof(Header, e_shstrndx), sizeof(Header::e_shstrndx)}};
  for (const Field& field : kFields) {
    if (offset >= field.start && offset - field.start < field.size) return true;
  }
  return false;
}

// Whether [offset, offset + size) lies inside a file of `file_size` bytes.
bool Inside(uint64_t offset, uint64_t size, std::size_t file_size) {
  // Subtracting avoids offset + size, which could wrap for a huge header value. In a file of 120
  // bytes, offset 100 with size 50 fails, since 50 > 20.
  return offset <= file_size && size <= file_size - offset;
}

}  // namespace

std::optional<ModuleDigest> DigestOfModuleImage(std::span<const uint8_t> file,
                                                std::string& problem) {
  if (file.size() < EI_NIDENT || std::memcmp(file.data(), ELFMAG, SELFMAG) != 0) {
    problem = "is not a shared library";
    return std::nullopt;
  }
  if (file[EI_CLASS] != kOwnClass || file[EI_DATA] != kOwnByteOrder) {
    problem = "is not a shared library of this system";
    return std::nullopt;
  }
  Header header;
  if (file.size() < sizeof header) {
    problem = "is cut short";
    return std::nullopt;
  }
  // Copied out because the buffer need not be aligned for a Header.
  std::memcpy(&header, file.data(), sizeof header);
  if (header.e_type != ET_DYN || header.e_phentsize != sizeof(ProgramHeader)) {
    problem = "is not a shared library of this system";
    return std::nullopt;
  }
  if (!Inside(header.e_phoff, uint64_t{header.e_phnum} * sizeof(ProgramHeader), file.size())) {
    problem = "is cut short";
    return std::nullopt;
  }
  // The hash runs on from one segment to the next, so the order of the program headers counts.
  ModuleDigest digest{.loaded_bytes = 0, .hash = kFnvOffsetBasis};
  for (std::size_t i = 0; i < header.e_phnum; ++i) {
    ProgramHeader segment;
    std::memcpy(&segment, file.data() + header.e_phoff + i * sizeof segment, sizeof segment);
    if (segment.p_type != PT_LOAD) continue;
    if (!Inside(segment.p_offset, segment.p_filesz, file.size())) {
      problem = "is cut short";
      return std::nullopt;
    }
    // The sum cannot wrap: Inside has shown that it is at most file.size().
    for (uint64_t at = segment.p_offset; at < segment.p_offset + segment.p_filesz; ++at) {
      // A left-out byte is hashed as 0 instead of skipped, so loaded_bytes stays the number of
      // bytes hashed.
      const uint8_t byte = InSectionHeaderFields(at) ? 0 : file[at];
      digest.hash = (digest.hash ^ byte) * kFnvPrime;
    }
    digest.loaded_bytes += segment.p_filesz;
  }
  if (digest.loaded_bytes == 0) {
    problem = "is not a shared library";
    return std::nullopt;
  }
  problem.clear();
  return digest;
}

}  // namespace kaleidoscope
