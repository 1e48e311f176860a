/*
 * Looks through the system's console font folders for a font of an exact cell size that has every
 * character asked for. Preferred names are tried in all the folders first, then each folder's font
 * files in sorted order, and the first that fits wins. KeepFontCovering searches again only when
 * the current font lacks a character on the text screen.
 */
#include "frontends/text_screen/console_fonts.h"

#include "frontends/text_screen/text_screen_picture.h"

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace kaleidoscope {

namespace {

constexpr const char* kFolders[] = {
    "/usr/share/consolefonts",
    "/usr/share/kbd/consolefonts",
    "/usr/lib/kbd/consolefonts",
};

// Fonts drawn after the VGA's own, with Cyrillic, tried before the rest.
constexpr const char* kPreferred[] = {
    "CyrSlav-VGA16.psf.gz",
    "FullCyrSlav-VGA16.psf.gz",
    "Uni2-VGA16.psf.gz",
    "Uni3-Fixed16.psf.gz",
};

// A console font is a few kilobytes; more than this is no console font.
constexpr std::size_t kLargestFont_bytes = 1 << 20;

// The file's bytes, unpacked when it is gzip'ed (gzread reads a plain file as it is).
std::optional<std::vector<uint8_t>> ReadFont(const std::filesystem::path& path) {
  gzFile file = gzopen(path.c_str(), "rb");
  if (file == nullptr) return std::nullopt;
  std::vector<uint8_t> bytes;
  uint8_t buffer[16 * 1024];
  int got = 0;
  while ((got = gzread(file, buffer, sizeof buffer)) > 0) {
    bytes.insert(bytes.end(), buffer, buffer + got);
    // Stopping here leaves `got` above zero, so the file is refused below like one with a read
    // error.
    if (bytes.size() > kLargestFont_bytes) break;
  }
  // gzclose runs here only after a clean end of file, where its result also tells of a gzip stream
  // that was cut short; the next line closes the file in the other cases, so it is closed once.
  const bool whole = got == 0 && gzclose(file) == Z_OK;
  if (got != 0) gzclose(file);
  if (!whole || bytes.size() > kLargestFont_bytes) return std::nullopt;
  return bytes;
}

bool IsFontFile(const std::filesystem::path& path) {
  const std::string name = path.filename().string();
  return name.ends_with(".psf") || name.ends_with(".psf.gz") || name.ends_with(".psfu") ||
         name.ends_with(".psfu.gz");
}

}  // namespace

std::optional<PsfFont> FindConsoleFont(int width_px, int height_px,
                                       std::u32string_view characters) {
  const auto fits = [&](const std::filesystem::path& path) -> std::optional<PsfFont> {
    const auto bytes = ReadFont(path);
    if (!bytes) return std::nullopt;
    auto font = PsfFont::Parse(*bytes);
    if (!font || font->width_px() != width_px || font->height_px() != height_px)
      return std::nullopt;
    for (const char32_t c : characters) {
      if (!font->Covers(c)) return std::nullopt;
    }
    return font;
  };
  for (const char* folder : kFolders) {
    for (const char* name : kPreferred) {
      if (auto font = fits(std::filesystem::path(folder) / name)) return font;
    }
  }
  for (const char* folder : kFolders) {
    std::error_code error;
    std::vector<std::filesystem::path> files;
    // With the error code, a folder that does not exist gives no entries instead of an exception.
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
      if (IsFontFile(entry.path())) files.push_back(entry.path());
    }
    // Directory order is unspecified; sorting makes the choice the same from run to run.
    std::sort(files.begin(), files.end());
    for (const auto& file : files) {
      if (auto font = fits(file)) return font;
    }
  }
  return std::nullopt;
}

bool KeepFontCovering(std::optional<PsfFont>& font, const TextScreen& text) {
  const std::u32string characters = CharactersOn(text);
  const bool covered = font && std::all_of(characters.begin(), characters.end(),
                                           [&](char32_t c) { return font->Covers(c); });
  // Replaces the current font even when nothing is found, so a false result leaves `font` empty.
  if (!covered) font = FindConsoleFont(kCellWidth_px, kCellHeight_px, characters);
  return font.has_value();
}

}  // namespace kaleidoscope
