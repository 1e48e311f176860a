#include "frontends/headless/headless_frontend.h"

#include <unistd.h>

#include <cstring>
#include <iostream>
#include <optional>
#include <tuple>
#include <vector>

#include "frontends/console/cp866.h"
#include "frontends/console/quoted.h"
#include "frontends/headless/frame_timeline.h"
#include "frontends/headless/gif_writer.h"
#include "frontends/headless/output_destination.h"
#include "frontends/headless/output_file.h"
#include "frontends/headless/png_writer.h"
#include "frontends/headless/progress_line.h"
#include "frontends/headless/y4m_writer.h"
#include "frontends/picture/export_picture.h"
#include "frontends/picture/fit_layout.h"
#include "platform/base/failure.h"
#include "platform/frontend/time_of_day.h"

namespace kaleidoscope {

namespace {

constexpr const char* kStandardDescriptorNames[] = {"standard input", "standard output",
                                                    "standard error"};

}  // namespace

// The files and what writes them. Each writer refers to its file, so the files are
// declared first and outlive them. The exported picture, two screens' worth, is
// made when a frame or the PNG first needs it: a PNG of the screen's own size is
// the screen itself.
struct HeadlessFrontend::Exports {
  explicit Exports(const HeadlessSettings& chosen)
      : settings(chosen),
        progress(chosen.show_progress, chosen.cycles, chosen.gif.has_value(),
                 chosen.y4m.has_value()) {}

  ExportPicture& Picture() {
    if (!picture) picture.emplace(settings.width_px, settings.height_px, settings.fit);
    return *picture;
  }
  // The exported picture is the screen as it is.
  bool ScreenSized() const {
    const FitLayout layout = LayoutToFit(settings.width_px, settings.height_px, settings.fit);
    return layout.sampling == FitSampling::kSquares && layout.scale == 1 &&
           layout.width_px == kScreenWidth_px && layout.height_px == kScreenHeight_px &&
           layout.picture == PixelRect{0, 0, kScreenWidth_px, kScreenHeight_px};
  }

  const HeadlessSettings& settings;
  std::optional<ExportPicture> picture;
  OutputFile png_file;
  OutputFile gif_file;
  OutputFile y4m_file;
  std::optional<GifWriter> gif;
  std::optional<Y4mWriter> y4m;
  std::unique_ptr<FrameTimeline> timeline;  // only for an animation or a video
  ProgressLine progress;
};

HeadlessFrontend::HeadlessFrontend(HeadlessSettings settings) : settings_(std::move(settings)) {}

HeadlessFrontend::~HeadlessFrontend() = default;

bool HeadlessFrontend::OpenGraphics(const Screen& screen, const Palette& palette) {
  screen_ = &screen;
  palette_ = &palette;
  exports_ = std::make_unique<Exports>(settings_);
  Exports& e = *exports_;
  OpenOutputs();
  if (settings_.gif) e.gif.emplace(e.gif_file);
  if (settings_.y4m) {
    e.y4m.emplace(e.y4m_file, settings_.width_px, settings_.height_px, settings_.frames_per_second);
    if (!e.y4m->Begin()) FailToWrite(e.y4m_file.error());
  }
  if (e.gif || e.y4m) e.timeline = std::make_unique<FrameTimeline>();
  return true;
}

// Every output is found first, then they are checked against each other, and only then
// opened, so that nothing is made or written for a command line that cannot be run.
void HeadlessFrontend::OpenOutputs() {
  Exports& e = *exports_;
  struct Output {
    const char* option;
    const OutputTarget& target;
    OutputFile& file;
    OutputDestination destination;
  };
  std::vector<Output> outputs;
  const std::tuple<const char*, const std::optional<OutputTarget>&, OutputFile&> named[] = {
      {"--png", settings_.png, e.png_file},
      {"--gif", settings_.gif, e.gif_file},
      {"--y4m", settings_.y4m, e.y4m_file}};
  for (const auto& [option, target, file] : named) {
    if (!target) continue;
    int error_number = 0;
    const std::optional<OutputDestination> destination =
        FindOutputDestination(target->path, error_number);
    const std::string cannot_write = "cannot write " + target->shown_name + ": ";
    if (!destination) FailToWrite(cannot_write + std::strerror(error_number));
    // A descriptor the program was started without holds /dev/null since.
    const int descriptor = destination->descriptor;
    if (descriptor >= 0 && descriptor < static_cast<int>(settings_.closed_at_start.size()) &&
        settings_.closed_at_start[static_cast<std::size_t>(descriptor)]) {
      FailToWrite(cannot_write + kStandardDescriptorNames[descriptor] + " is closed");
    }
    outputs.push_back({option, *target, file, *destination});
  }
  for (std::size_t i = 0; i < outputs.size(); ++i) {
    for (std::size_t j = i + 1; j < outputs.size(); ++j) {
      if (SameFile(outputs[i].destination, outputs[j].destination)) {
        FailUsage(std::string("options ") + outputs[i].option + " and " + outputs[j].option +
                  " cannot both write to one file (" + outputs[i].target.shown_name + " and " +
                  outputs[j].target.shown_name + ")\nTry 'kaleidoscope --help'.");
      }
    }
  }
  for (const Output& output : outputs) {
    if (!output.file.Open(output.destination, output.target.shown_name)) {
      FailToWrite(output.file.error());
    }
    // Pictures and video are bytes for files and pipes; on a terminal they are noise
    // that can reprogram it.
    if (!output.file.IsTerminal()) continue;
    const std::string& path = output.target.path;
    if (output.destination.descriptor == STDOUT_FILENO) {
      const std::string shown = path == "-" ? path : Quoted(path);
      FailUsage(std::string(output.option) + " " + shown +
                " writes to standard output, which is a terminal; redirect it to a file or a "
                "pipe (kaleidoscope --headless " +
                output.option + " - > out)");
    }
    FailUsage(std::string(output.option) + " " + Quoted(path) +
              " is a terminal; name a file or a pipe");
  }
}

void HeadlessFrontend::ShowTextLine(std::string_view cp866) {
  std::cout << Cp866ToUtf8(cp866) << '\n' << std::flush;
}

KeyBytes HeadlessFrontend::PollKey() {
  if (exports_ && exports_->timeline) {
    const TimedFrame* ended = exports_->timeline->Observe(elapsed_hundredths_, *screen_, *palette_);
    if (ended != nullptr) ShowFrame(*ended);
  }
  return {};
}

void HeadlessFrontend::AwaitUntil(uint32_t hundredths) {
  const uint32_t ahead = HundredthsUntilDue(hundredths_, hundredths);
  elapsed_hundredths_ += ahead;
  if (ahead != 0) hundredths_ = hundredths;
}

void HeadlessFrontend::WallpaperStarted() {
  // The moment the wallpaper after the last one begins ends the run.
  if (wallpapers_ == settings_.cycles) Finish();
}

void HeadlessFrontend::WallpaperFinished() {
  ++wallpapers_;
  UpdateProgress();
}

void HeadlessFrontend::ShowFrame(const TimedFrame& frame) {
  Exports& e = *exports_;
  ExportPicture& picture = e.Picture();
  const PixelRect changed = picture.Update(frame.screen, frame.palette, frame.may_differ);
  // Frames end at polls, and polls come at most a wait of one period apart: the
  // delay fits a GIF's 16 bits many times over.
  const auto delay = static_cast<uint32_t>(frame.end_hundredths - frame.start_hundredths);
  if (e.gif && !e.gif->AddFrame(picture, changed, frame.palette, delay)) {
    FailToWrite(e.gif_file.error());
  }
  if (e.y4m && !e.y4m->ShowUntil(picture, changed, frame.palette, frame.end_hundredths)) {
    FailToWrite(e.y4m_file.error());
  }
  UpdateProgress();
}

void HeadlessFrontend::UpdateProgress() {
  if (!exports_) return;
  Exports& e = *exports_;
  e.progress.Update({.wallpapers_done = wallpapers_,
                     .gif_frames = e.gif ? e.gif->frames_written() : 0,
                     .video_frames = e.y4m ? e.y4m->frames_written() : 0});
}

void HeadlessFrontend::Finish() {
  Exports& e = *exports_;
  if (e.timeline) {
    if (const TimedFrame* last = e.timeline->Finish(elapsed_hundredths_)) ShowFrame(*last);
  }
  if (e.gif && !e.gif->Finish()) FailToWrite(e.gif_file.error());
  if (settings_.png) {
    bool written = false;
    if (!e.picture && e.ScreenSized()) {
      written = WritePng(e.png_file, *screen_, *palette_);
    } else {
      e.Picture().Update(*screen_, *palette_);
      written = WritePng(e.png_file, *e.picture, *palette_);
    }
    if (!written) FailToWrite(e.png_file.error());
  }
  // Everything is written before anything is put in place, so a failure leaves as few
  // of the files as it can.
  for (OutputFile* file : {&e.y4m_file, &e.gif_file, &e.png_file}) {
    if (!file->Commit()) FailToWrite(file->error());
  }
  e.progress.Erase();
  EndProgramWithCode(0);
}

void HeadlessFrontend::FailUsage(const std::string& problem) {
  std::cerr << "kaleidoscope: " << problem << '\n';
  EndProgramWithCode(kExitCodeUsage);
}

void HeadlessFrontend::FailToWrite(const std::string& error) {
  if (exports_) exports_->progress.Erase();
  std::cerr << "kaleidoscope: " << error << '\n';
  EndProgramWithCode(kExitCodeCannotGoOn);
}

void HeadlessFrontend::ReportFailure(std::string_view message) {
  if (exports_) exports_->progress.Erase();
  // Nobody is there to press a key, so the report never waits.
  std::cerr << '\n' << message << '\n' << std::flush;
}

}  // namespace kaleidoscope
