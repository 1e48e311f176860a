// kaleidoscope_module_digest: run by the build once it has linked the front
// ends' modules, writes their digests (app/module_digest.h) as a C++ source
// that the executable is compiled with, so that it loads no module but the
// ones of its own build.
//
//   kaleidoscope_module_digest OUT.cpp HEADER NAME=MODULE...
//   kaleidoscope_module_digest digests.cpp app/module_digests.h
//       kWindowModuleDigest=lib/kaleidoscope/modules/kaleidoscope-window.so
//
// OUT.cpp defines each NAME, declared in HEADER, in namespace kaleidoscope.
// Exit code 1, with the reason on standard error, when a module cannot be read
// or is no module; 2 for a wrong command line.
#include <cinttypes>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/module_digest.h"

namespace {

using kaleidoscope::DigestOfModuleImage;
using kaleidoscope::ModuleDigest;

bool ReadFile(const std::string& path, std::vector<uint8_t>& bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  bytes.assign(std::istreambuf_iterator<char>(in), {});
  return !in.bad();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: kaleidoscope_module_digest OUT.cpp HEADER NAME=MODULE...\n");
    return 2;
  }
  std::string source =
      "// Made by kaleidoscope_module_digest from this build's modules.\n#include \"" +
      std::string(argv[2]) + "\"\n\nnamespace kaleidoscope {\n\n";
  for (int i = 3; i < argc; ++i) {
    const std::string argument = argv[i];
    const std::size_t equals = argument.find('=');
    if (equals == std::string::npos || equals == 0) {
      std::fprintf(stderr, "kaleidoscope_module_digest: not NAME=MODULE: %s\n", argv[i]);
      return 2;
    }
    const std::string name = argument.substr(0, equals);
    const std::string path = argument.substr(equals + 1);
    std::vector<uint8_t> bytes;
    if (!ReadFile(path, bytes)) {
      std::fprintf(stderr, "kaleidoscope_module_digest: cannot read %s\n", path.c_str());
      return 1;
    }
    std::string problem;
    const std::optional<ModuleDigest> digest = DigestOfModuleImage(bytes, problem);
    if (!digest) {
      std::fprintf(stderr, "kaleidoscope_module_digest: %s %s\n", path.c_str(), problem.c_str());
      return 1;
    }
    char hash[24];
    std::snprintf(hash, sizeof hash, "0x%016" PRIx64 "u", digest->hash);
    source += "extern const ModuleDigest " + name +
              "{.loaded_bytes = " + std::to_string(digest->loaded_bytes) + "u, .hash = " + hash +
              "};\n";
  }
  source += "\n}  // namespace kaleidoscope\n";
  std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
  out << source;
  out.close();
  if (!out) {
    std::fprintf(stderr, "kaleidoscope_module_digest: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
