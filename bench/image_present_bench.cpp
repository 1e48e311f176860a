// What one presentation of the exact picture costs the terminal front end: a
// whole frame encoded in the terminal's protocol and written to a
// pseudo-terminal whose far side a thread reads as fast as it can, as a
// terminal would. The frame is the wallpaper of noon; the picture changes at
// each of a wallpaper's 21 tiles, so at the default draw time of 2 s one
// presentation must stay well under 2 s / 21 = 95 ms.
#include <benchmark/benchmark.h>
#include <poll.h>
#include <pty.h>
#include <unistd.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>

#include "frontends/terminal/image_painter.h"
#include "pattern/kaleidoscope_tiling.h"
#include "pattern/seed_picture.h"
#include "pattern/wedge_capture.h"
#include "platform/runtime.h"
#include "support/silent_frontend.h"

namespace kaleidoscope {
namespace {

// A pseudo-terminal drained on its far side.
class DrainedTerminal {
 public:
  DrainedTerminal() {
    openpty(&master_, &slave_, nullptr, nullptr, nullptr);
    termios raw{};
    tcgetattr(slave_, &raw);
    cfmakeraw(&raw);
    tcsetattr(slave_, TCSANOW, &raw);
    reader_ = std::thread([this] {
      char bytes[65536];
      while (!stop_) {
        pollfd output{master_, POLLIN, 0};
        if (poll(&output, 1, 10) > 0 && read(master_, bytes, sizeof bytes) <= 0) break;
      }
    });
  }
  ~DrainedTerminal() {
    stop_ = true;
    reader_.join();
    close(slave_);
    close(master_);
  }

  void Write(const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t written = write(slave_, bytes.data() + done, bytes.size() - done);
      if (written <= 0) return;
      done += static_cast<std::size_t>(written);
    }
  }

 private:
  int master_ = -1;
  int slave_ = -1;
  std::atomic<bool> stop_ = false;
  std::thread reader_;
};

void BM_ImagePresentation(benchmark::State& state) {
  const auto protocol = static_cast<TerminalGraphics>(state.range(0));
  const int scale = static_cast<int>(state.range(1));
  testing::SilentFrontend frontend;
  const auto runtime = std::make_unique<Runtime>(frontend);
  runtime->graphics.SetScreenMode(12);
  frontend.hundredths = 4'320'100;  // 12:00:01
  DrawSeedPicture(*runtime);
  CaptureWedge(runtime->graphics);
  benchmark::DoNotOptimize(TileKaleidoscopes(*runtime, DrawPace{}));
  const Screen& screen = runtime->graphics.screen();
  const Palette& palette = runtime->graphics.palette();
  DrainedTerminal terminal;
  ImagePainter painter(protocol, /*through_tmux=*/false, /*kitty_image_id=*/1);
  painter.Reset(scale);
  std::string out;
  std::size_t bytes = 0;
  for (auto _ : state) {
    out.clear();
    painter.Paint(screen, palette, out);
    terminal.Write(out);
    bytes = out.size();
  }
  state.counters["bytes"] = static_cast<double>(bytes);
  state.SetLabel(protocol == TerminalGraphics::kKitty   ? "kitty"
                 : protocol == TerminalGraphics::kSixel ? "sixel"
                                                        : "iterm");
}
BENCHMARK(BM_ImagePresentation)
    ->ArgsProduct({{static_cast<int>(TerminalGraphics::kKitty),
                    static_cast<int>(TerminalGraphics::kSixel),
                    static_cast<int>(TerminalGraphics::kIterm)},
                   {1, 2}})
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kaleidoscope
