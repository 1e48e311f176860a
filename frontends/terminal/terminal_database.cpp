#include "frontends/terminal/terminal_database.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace kaleidoscope {

namespace {

// A compiled entry starts with six little-endian 16-bit counts: the format's magic
// number, then the sizes of the names, the flags, the numbers, the strings and the
// string table. The numbers are 16-bit in the legacy format and 32-bit in the newer
// one, negative for a capability the entry lacks; "colors" is number 13.
constexpr int kLegacyMagic = 0432;
constexpr int kWideNumbersMagic = 01036;
constexpr std::size_t kHeaderBytes = 12;
constexpr std::size_t kColoursNumber = 13;
// Entries are at most 32 KiB; the numbers come well within the first 4.
constexpr std::size_t kBytesRead = 4096;

// The folders the curses library searches, in its order; Debian's when nothing else
// is named.
std::vector<std::string> Folders() {
  std::vector<std::string> folders;
  if (const char* terminfo = std::getenv("TERMINFO"); terminfo != nullptr && *terminfo != '\0') {
    folders.emplace_back(terminfo);
  }
  if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
    folders.push_back(std::string(home) + "/.terminfo");
  }
  const std::array<std::string_view, 3> system = {"/etc/terminfo", "/lib/terminfo",
                                                  "/usr/share/terminfo"};
  const char* dirs = std::getenv("TERMINFO_DIRS");
  if (dirs == nullptr || *dirs == '\0') {
    folders.insert(folders.end(), system.begin(), system.end());
    return folders;
  }
  // An empty member of the list stands for the system's folders.
  std::string_view list(dirs);
  for (;;) {
    const std::size_t colon = list.find(':');
    const std::string_view folder = list.substr(0, colon);
    if (folder.empty()) {
      folders.insert(folders.end(), system.begin(), system.end());
    } else {
      folders.emplace_back(folder);
    }
    if (colon == std::string_view::npos) break;
    list.remove_prefix(colon + 1);
  }
  return folders;
}

int Short(const uint8_t* bytes) {
  return static_cast<int16_t>(static_cast<uint16_t>(bytes[0] | bytes[1] << 8));
}

int32_t Long(const uint8_t* bytes) {
  return static_cast<int32_t>(
      static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
      static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24);
}

// The colours of a compiled entry; nullopt when `entry` is none.
std::optional<int> ColoursOfEntry(const uint8_t* entry, std::size_t size) {
  if (size < kHeaderBytes) return std::nullopt;
  const int magic = Short(entry);
  if (magic != kLegacyMagic && magic != kWideNumbersMagic) return std::nullopt;
  const int name_bytes = Short(entry + 2);
  const int flags = Short(entry + 4);
  const int numbers = Short(entry + 6);
  if (name_bytes < 0 || flags < 0 || numbers < 0) return std::nullopt;
  if (static_cast<std::size_t>(numbers) <= kColoursNumber) return 0;
  const std::size_t number_bytes = magic == kWideNumbersMagic ? 4 : 2;
  // The numbers start on an even byte.
  std::size_t at = kHeaderBytes + static_cast<std::size_t>(name_bytes + flags);
  at += at % 2;
  at += kColoursNumber * number_bytes;
  if (at + number_bytes > size) return std::nullopt;
  const int32_t colours = number_bytes == 4 ? Long(entry + at) : Short(entry + at);
  return colours > 0 ? colours : 0;
}

std::optional<int> ColoursInFile(const std::string& path) {
  const int file = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (file < 0) return std::nullopt;
  std::array<uint8_t, kBytesRead> entry{};
  std::size_t size = 0;
  while (size < entry.size()) {
    const ssize_t count = read(file, entry.data() + size, entry.size() - size);
    if (count <= 0) break;
    size += static_cast<std::size_t>(count);
  }
  close(file);
  return ColoursOfEntry(entry.data(), size);
}

}  // namespace

std::optional<int> ColoursOfTerminal(const char* term) {
  if (term == nullptr) return std::nullopt;
  const std::string_view name(term);
  // A name with a slash, or one of the folder names, would be a path of its own.
  if (name.empty() || name.find('/') != std::string_view::npos || name == "." || name == "..") {
    return std::nullopt;
  }
  static constexpr char kHexDigits[] = "0123456789abcdef";
  const auto first = static_cast<unsigned char>(name.front());
  // Entries lie in a folder named after the name's first letter, or after its code in
  // hexadecimal where file names ignore case.
  const std::string subfolders[] = {std::string(1, name.front()),
                                    std::string{kHexDigits[first >> 4], kHexDigits[first & 0xF]}};
  for (const std::string& folder : Folders()) {
    for (const std::string& subfolder : subfolders) {
      if (auto colours = ColoursInFile(folder + '/' + subfolder + '/' + std::string(name))) {
        return colours;
      }
    }
  }
  return std::nullopt;
}

}  // namespace kaleidoscope
