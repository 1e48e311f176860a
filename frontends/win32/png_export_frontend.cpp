/*
 * Runs the program without a window and saves the picture it ends on as a PNG. OpenGraphics
 * remembers the screen and palette and, for a named file, opens a temporary file at once, so a
 * destination that cannot be written ends the run before any drawing. When a wallpaper starts with
 * the requested count reached, Finish renders the screen, encodes it and either commits the file
 * or writes to standard output. Errors go to standard error.
 */
#include "frontends/win32/png_export_frontend.h"

#include <windows.h>

#include <vector>

#include "frontends/console/cp866.h"
#include "frontends/picture/export_picture.h"
#include "frontends/picture/palette_indices.h"
#include "frontends/win32/console_text.h"
#include "frontends/win32/wic_png.h"
#include "platform/base/failure.h"

namespace kaleidoscope {

namespace {

bool WriteAll(HANDLE file, const std::vector<uint8_t>& bytes) {
  // WriteFile may take only part of the bytes, so the loop goes on from where it stopped; a write
  // of zero bytes counts as a failure, which keeps it from looping forever.
  std::size_t done = 0;
  while (done < bytes.size()) {
    DWORD written = 0;
    if (!WriteFile(file, bytes.data() + done, static_cast<DWORD>(bytes.size() - done), &written,
                   nullptr) ||
        written == 0) {
      return false;
    }
    done += written;
  }
  return true;
}

}  // namespace

// A file written beside its destination and moved over it once complete; removed
// if it never is.
class PngExportFrontend::ReplacingFile {
 public:
  ~ReplacingFile() {
    // The handle was opened without sharing, so it has to be closed before the file can be
    // deleted.
    if (file_ != INVALID_HANDLE_VALUE) CloseHandle(file_);
    if (!temporary_.empty()) DeleteFileW(temporary_.c_str());
  }

  // "" when ready, else why not.
  std::string Open(const std::string& path) {
    destination_ = Widened(path);
    const std::wstring temporary =
        destination_ + L".kaleidoscope-" + std::to_wstring(GetCurrentProcessId()) + L".tmp";
    // CREATE_NEW fails if the name already exists, so another file is never overwritten. The name
    // is stored in temporary_ only after success, because the destructor deletes whatever is named
    // there.
    file_ = CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                        FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file_ == INVALID_HANDLE_VALUE) return SystemErrorText(GetLastError());
    temporary_ = temporary;
    return "";
  }

  // "" when the destination holds `bytes`, else why not.
  std::string Commit(const std::vector<uint8_t>& bytes) {
    if (!WriteAll(file_, bytes) || !FlushFileBuffers(file_)) return SystemErrorText(GetLastError());
    CloseHandle(file_);
    file_ = INVALID_HANDLE_VALUE;
    // The temporary file lies in the destination's own directory, and an existing destination is
    // replaced only now, when all the bytes are written and flushed. After a failure here
    // temporary_ is still set, so the destructor removes the leftover.
    if (!MoveFileExW(temporary_.c_str(), destination_.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
      return SystemErrorText(GetLastError());
    }
    temporary_.clear();
    return "";
  }

 private:
  std::wstring destination_;
  std::wstring temporary_;
  HANDLE file_ = INVALID_HANDLE_VALUE;
};

PngExportFrontend::PngExportFrontend(PngExportSettings settings) : settings_(std::move(settings)) {}

PngExportFrontend::~PngExportFrontend() = default;

bool PngExportFrontend::OpenGraphics(const Screen& screen, const Palette& palette) {
  // Only the addresses are kept, and Finish reads through them, so both objects must live until
  // the run ends.
  screen_ = &screen;
  palette_ = &palette;
  if (settings_.png_path && *settings_.png_path != "-") {
    file_ = std::make_unique<ReplacingFile>();
    if (const std::string problem = file_->Open(*settings_.png_path); !problem.empty()) {
      FailToWrite("cannot write " + settings_.png_shown_name + ": " + problem);
    }
  }
  return true;
}

void PngExportFrontend::ShowTextLine(std::string_view cp866) {
  WriteLine(STD_OUTPUT_HANDLE, Cp866ToUtf8(cp866));
}

void PngExportFrontend::WallpaperStarted() {
  // The moment the wallpaper after the last one begins ends the run.
  if (wallpapers_ == settings_.cycles) Finish();
}

void PngExportFrontend::Finish() {
  if (!settings_.png_path) EndProgramWithCode(0);
  const std::string& shown = settings_.png_shown_name;
  ExportPicture picture(settings_.width_px, settings_.height_px, settings_.fit);
  picture.Update(*screen_, *palette_);
  const int width = picture.layout().width_px;
  const int height = picture.layout().height_px;
  std::vector<uint8_t> file;
  std::string error;
  bool encoded = false;
  // A picture that does not blend is already palette indices. A blended one is still stored
  // indexed if its colours can all be mapped back to the palette, and as RGB otherwise.
  if (!picture.blends()) {
    encoded = EncodeIndexedPng(picture.pixels(), width, height, *palette_, file, error);
  } else if (const auto indices = PaletteIndicesOf(picture.colours(), EightBitColours(*palette_))) {
    encoded = EncodeIndexedPng(*indices, width, height, *palette_, file, error);
  } else {
    encoded = EncodeRgbPng(picture.colours(), width, height, file, error);
  }
  // FailToWrite must not return, or the steps below would go on to write a file that was never
  // encoded.
  if (!encoded) FailToWrite("cannot write " + shown + ": " + error);
  // No file is open here only when the path was "-", which sends the PNG to standard output.
  if (!file_) {
    const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    if (out == nullptr || out == INVALID_HANDLE_VALUE || !WriteAll(out, file)) {
      FailToWrite("cannot write standard output: " + SystemErrorText(GetLastError()));
    }
  } else if (const std::string problem = file_->Commit(file); !problem.empty()) {
    FailToWrite("cannot write " + shown + ": " + problem);
  }
  EndProgramWithCode(0);
}

void PngExportFrontend::FailToWrite(const std::string& error) {
  WriteLine(STD_ERROR_HANDLE, "kaleidoscope: " + error);
  EndProgramWithCode(kExitCodeCannotGoOn);
}

void PngExportFrontend::ReportFailure(std::string_view message) {
  WriteLine(STD_ERROR_HANDLE, "");
  WriteLine(STD_ERROR_HANDLE, message);
}

}  // namespace kaleidoscope
