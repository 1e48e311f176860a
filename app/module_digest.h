// What identifies a front end's module as the one this build made, and shows
// that the file holds all of it: a digest of the bytes the dynamic loader maps.
//
//   std::string problem;
//   const std::optional<ModuleDigest> digest = DigestOfModuleImage(file_bytes, problem);
//   if (!digest) ...;                          // problem: "is cut short"
//   if (*digest != kWindowModuleDigest) ...;   // from another build (app/module_digests.h)
//
// The build takes the digest of each module when it links it and compiles it
// into the executable (app/module_digest_tool.cpp), and the loader takes it
// again from the file before it lets the dynamic loader map it. A module cut
// short would otherwise be mapped past its end, and the first touch of a page
// that is not there kills the process with SIGBUS inside the loader.
//
// The digest covers the file's loadable segments (ELF program headers of type
// PT_LOAD), which is all a loaded module is made of, and leaves out what
// stripping changes: the section headers, the symbol tables and the notes of
// the compiler that lie outside those segments, and the three fields of the
// ELF header that locate the section headers. So an installed module, which
// is stripped, has the digest of the one the build made.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace kaleidoscope {

struct ModuleDigest {
  uint64_t loaded_bytes = 0;  // of all loadable segments together
  uint64_t hash = 0;          // 64-bit FNV-1a of those bytes, the fields above left out
  friend bool operator==(const ModuleDigest&, const ModuleDigest&) = default;
};

// The digest of a whole module file; nothing, with `problem` set to what is wrong ("is
// not a shared library of this system", "is cut short"), when the file is not an ELF
// shared object of this machine's kind or ends before a segment or header it names.
// Reads nothing outside `file`, whatever its headers say.
std::optional<ModuleDigest> DigestOfModuleImage(std::span<const uint8_t> file,
                                                std::string& problem);

}  // namespace kaleidoscope
