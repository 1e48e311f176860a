#include "frontends/window/window_frontend.h"

#include <SDL.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <deque>
#include <iostream>
#include <new>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "frontends/console/cp866.h"
#include "frontends/console/environment.h"
#include "frontends/console/failure_report.h"
#include "frontends/console/quoted.h"
#include "frontends/console/window_title.h"
#include "frontends/keyboard/pc_keys.h"
#include "frontends/keyboard/utf8_decoder.h"
#include "frontends/picture/fit_painter.h"
#include "frontends/picture/presentable_window.h"
#include "frontends/picture/window_geometry.h"
#include "frontends/realtime/present_pacer.h"
#include "frontends/realtime/sleep_before.h"
#include "frontends/text_screen/console_fonts.h"
#include "frontends/text_screen/text_screen_picture.h"
#include "frontends/window/lost_display.h"
#include "frontends/window/sdl_keys.h"
#include "frontends/window/window_renderer.h"
#include "frontends/window/x11_window.h"

namespace kaleidoscope {

namespace {

constexpr int kFallbackRefresh_hz = 60;
// The close button is a key like any other; its bytes are never looked at.
constexpr KeyBytes kCloseButtonKey = CharacterKey(27);

std::chrono::nanoseconds RefreshInterval(SDL_Window* window) {
  SDL_DisplayMode mode{};
  int refresh_hz = kFallbackRefresh_hz;
  if (SDL_GetWindowDisplayMode(window, &mode) == 0 && mode.refresh_rate > 0) {
    refresh_hz = mode.refresh_rate;
  }
  return std::chrono::nanoseconds(1'000'000'000 / refresh_hz);
}

// Starts SDL's video; false, with the reason, unless a display a person can see is
// there. SDL would otherwise fall back to drawing off screen.
bool StartVideo(std::string& reason) {
  // Signals end the process as usual; only the close button is a key.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  const bool driver_chosen = IsSet("SDL_VIDEODRIVER");
  if (!WindowSystemNamed()) {
    reason = "no display (DISPLAY and WAYLAND_DISPLAY are not set)";
    return false;
  }
  // Before the connection is opened, so that none can be lost unseen.
  EndOnLostDisplay();
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    reason = "no window system: " + Quoted(SDL_GetError());
    return false;
  }
  const std::string_view driver = SDL_GetCurrentVideoDriver();
  if (!driver_chosen && (driver == "offscreen" || driver == "dummy")) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    reason = "no window system can be reached";
    return false;
  }
  return true;
}

}  // namespace

struct WindowFrontend::Window {
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* texture = nullptr;  // the screen itself, which the renderer scales
  const Screen* screen = nullptr;
  const Palette* palette = nullptr;
  FitMode fit = kDefaultFitMode;
  FitPainter painter;  // for the renderer's output size
  // At a factor that is not whole: the picture at the output's size, painted here.
  SDL_Texture* fitted = nullptr;
  bool covering = false;  // full screen by covering the display: no manager does it
  SDL_Rect windowed{};    // where the window was before it covered the display
  PresentPacer pacer{std::chrono::milliseconds(16)};
  bool redraw = true;  // the window's contents were lost or resized
  bool closed_by_user = false;
  std::deque<KeyBytes> keys;
  // A key-down that announced a character not yet delivered as text.
  std::optional<uint8_t> pending_fallback;

  ~Window() {
    if (fitted) SDL_DestroyTexture(fitted);
    if (texture) SDL_DestroyTexture(texture);
    if (renderer) SDL_DestroyRenderer(renderer);
    if (window) SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }

  void Handle(const SDL_Event& event) {
    switch (event.type) {
      case SDL_KEYDOWN: {
        const WindowKeyAction action = ClassifyKeyDown(event.key.keysym.sym, event.key.keysym.mod);
        FlushPendingFallback();
        switch (action.kind) {
          case WindowKeyAction::Kind::kKey:
            keys.push_back(action.key);
            break;
          case WindowKeyAction::Kind::kText:
            pending_fallback = action.fallback;
            break;
          case WindowKeyAction::Kind::kToggleFullscreen:
            ToggleFullscreen();
            break;
          case WindowKeyAction::Kind::kIgnore:
            break;
        }
        break;
      }
      case SDL_TEXTINPUT: {
        const std::string_view text(event.text.text);
        const uint8_t fallback = pending_fallback.value_or(0);
        pending_fallback.reset();
        std::size_t at = 0;
        while (const auto character = NextCodePoint(text, at)) {
          if (auto key = TypedCharacterKey(*character, fallback)) keys.push_back(*key);
        }
        break;
      }
      case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_CLOSE) {
          CloseButton();
        } else if (event.window.event == SDL_WINDOWEVENT_EXPOSED ||
                   event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
                   event.window.event == SDL_WINDOWEVENT_RESTORED) {
          redraw = true;
          // A window manager may make the window full screen, or end it, by its own keys.
          ShowCursorUnlessFullscreen();
        } else if (event.window.event == SDL_WINDOWEVENT_DISPLAY_CHANGED) {
          pacer.set_min_interval(RefreshInterval(window));
        }
        break;
      case SDL_QUIT:
        CloseButton();
        break;
      default:
        break;
    }
  }

  void CloseButton() {
    if (closed_by_user) return;
    closed_by_user = true;
    keys.push_back(kCloseButtonKey);
  }

  // A character key whose text never came (no input method, Ctrl held) still counts.
  void FlushPendingFallback() {
    if (pending_fallback && *pending_fallback != 0) keys.push_back(CharacterKey(*pending_fallback));
    pending_fallback.reset();
  }

  void DrainEvents() {
    SDL_Event event;
    while (SDL_PollEvent(&event)) Handle(event);
    FlushPendingFallback();
  }

  bool Fullscreen() const {
    return covering || (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) != 0;
  }

  void ShowCursorUnlessFullscreen() { SDL_ShowCursor(Fullscreen() ? SDL_DISABLE : SDL_ENABLE); }

  void SetFullscreen(bool fullscreen) {
    if (fullscreen == Fullscreen()) return;
    if (ManagerMakesFullScreen(window)) {
      SDL_SetWindowFullscreen(window, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    } else if (fullscreen) {
      // Nobody answers a request for full screen: the window is moved over the display
      // and made its size, which a server without a manager does as it is told.
      SDL_GetWindowPosition(window, &windowed.x, &windowed.y);
      SDL_GetWindowSize(window, &windowed.w, &windowed.h);
      SDL_Rect display{};
      if (SDL_GetDisplayBounds(std::max(SDL_GetWindowDisplayIndex(window), 0), &display) != 0) {
        return;
      }
      SDL_SetWindowPosition(window, display.x, display.y);
      SDL_SetWindowSize(window, display.w, display.h);
      SDL_RaiseWindow(window);
      covering = true;
    } else {
      SDL_SetWindowSize(window, windowed.w, windowed.h);
      SDL_SetWindowPosition(window, windowed.x, windowed.y);
      covering = false;
    }
    ShowCursorUnlessFullscreen();
    redraw = true;
  }

  void ToggleFullscreen() { SetFullscreen(!Fullscreen()); }

  // The screen itself, which the renderer scales by a whole factor.
  bool FillScreenTexture() {
    std::array<uint32_t, kAttributeCount> argb{};
    for (int i = 0; i < kAttributeCount; ++i) {
      const Rgb18& colour = (*palette)[i];
      argb[static_cast<std::size_t>(i)] =
          0xFF000000u | static_cast<uint32_t>(ToEightBit(colour.red)) << 16 |
          static_cast<uint32_t>(ToEightBit(colour.green)) << 8 | ToEightBit(colour.blue);
    }
    void* pixels = nullptr;
    int pitch_bytes = 0;
    if (SDL_LockTexture(texture, nullptr, &pixels, &pitch_bytes) != 0) return false;
    const uint8_t* attributes = screen->attributes().data();
    for (int y = 0; y < kScreenHeight_px; ++y) {
      auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(pixels) + y * pitch_bytes);
      const uint8_t* source = attributes + y * kScreenWidth_px;
      for (int x = 0; x < kScreenWidth_px; ++x) row[x] = argb[source[x] & 0x0F];
    }
    SDL_UnlockTexture(texture);
    return true;
  }

  // The picture at the output's size, painted by the fitting rule; false if the renderer
  // has no texture that large.
  bool PaintFitted(int width, int height) {
    if (fitted == nullptr) {
      fitted = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                                 width, height);
      if (fitted == nullptr) return false;
    }
    void* pixels = nullptr;
    int pitch_bytes = 0;
    if (SDL_LockTexture(fitted, nullptr, &pixels, &pitch_bytes) != 0) return false;
    painter.Paint(*screen, *palette, XrgbBuffer{static_cast<uint32_t*>(pixels), pitch_bytes});
    SDL_UnlockTexture(fitted);
    return true;
  }

  // A new output size lays the screen out anew; the painted picture goes with the old size.
  void LayOut(int width, int height) {
    if (painter.layout().width_px == width && painter.layout().height_px == height) return;
    painter = FitPainter(width, height, fit);
    if (fitted) SDL_DestroyTexture(fitted);
    fitted = nullptr;
  }

  void PresentIfDue() {
    int window_width = 0;
    int window_height = 0;
    SDL_GetWindowSize(window, &window_width, &window_height);
    // Shown again, whole, once the window is back to a size that can be presented.
    if (!PresentableWindow(window_width, window_height)) {
      redraw = true;
      return;
    }
    if (!pacer.ShouldPresent(*screen, *palette, redraw)) return;
    redraw = false;
    int output_width = 0;
    int output_height = 0;
    SDL_GetRendererOutputSize(renderer, &output_width, &output_height);
    LayOut(output_width, output_height);
    // Whole factors, the window's usual size, are the renderer's to scale: the same
    // squares, for a fraction of the work. A factor that is not whole is painted here at
    // the output's size; with no texture that large, the largest whole factor stands in.
    const FitLayout& layout = painter.layout();
    if (layout.sampling != FitSampling::kSquares && PaintFitted(output_width, output_height)) {
      SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
      SDL_RenderClear(renderer);
      SDL_RenderCopy(renderer, fitted, nullptr, nullptr);
      SDL_RenderPresent(renderer);
      return;
    }
    if (!FillScreenTexture()) return;
    RenderScreenTexture(layout.sampling == FitSampling::kSquares
                            ? layout
                            : LayoutToFit(output_width, output_height, FitMode::kWhole));
  }

  // The text screen instead of the graphics screen; black without a font. Its letters
  // stay whole pixels whatever the fit: the largest whole factor that fits.
  void PresentText(const TextScreen& text, const PsfFont* font) {
    int window_width = 0;
    int window_height = 0;
    SDL_GetWindowSize(window, &window_width, &window_height);
    if (!PresentableWindow(window_width, window_height)) return;
    redraw = false;
    std::vector<uint32_t> argb(static_cast<std::size_t>(kScreenWidth_px) * kScreenHeight_px,
                               0xFF000000u);
    if (font != nullptr) PaintTextScreen(text, *font, argb);
    SDL_UpdateTexture(texture, nullptr, argb.data(), kScreenWidth_px * 4);
    int output_width = 0;
    int output_height = 0;
    SDL_GetRendererOutputSize(renderer, &output_width, &output_height);
    RenderScreenTexture(LayoutToFit(output_width, output_height, FitMode::kWhole));
  }

  // Until `hold` has passed, a key (not one held down since before) or the close
  // button; the text screen is drawn again whenever the window needs it.
  void AwaitDismissal(std::chrono::milliseconds hold, const TextScreen& text, const PsfFont* font) {
    const auto until = std::chrono::steady_clock::now() + hold;
    while (true) {
      const auto left =
          std::chrono::ceil<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
      if (left.count() <= 0) return;
      SDL_Event event;
      if (!SDL_WaitEventTimeout(&event, static_cast<int>(left.count()))) continue;
      if (event.type == SDL_KEYDOWN) {
        if (event.key.repeat != 0) continue;
        const WindowKeyAction action = ClassifyKeyDown(event.key.keysym.sym, event.key.keysym.mod);
        if (action.kind == WindowKeyAction::Kind::kKey ||
            action.kind == WindowKeyAction::Kind::kText) {
          return;
        }
      }
      if (event.type == SDL_TEXTINPUT) continue;
      Handle(event);
      if (closed_by_user) return;
      if (redraw) PresentText(text, font);
    }
  }

 private:
  // The 640 x 480 texture where `layout` puts it, by a whole factor (the squares) or,
  // below 1, shrunk to the picture's part, on black.
  void RenderScreenTexture(const FitLayout& layout) {
    const PixelRect& shown = layout.picture;
    const SDL_Rect target =
        layout.scale > 0
            ? SDL_Rect{static_cast<int>(layout.x.origin), static_cast<int>(layout.y.origin),
                       kScreenWidth_px * layout.scale, kScreenHeight_px * layout.scale}
            : SDL_Rect{shown.left, shown.top, shown.width(), shown.height()};
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    SDL_RenderCopy(renderer, texture, nullptr, &target);
    SDL_RenderPresent(renderer);
  }
};

WindowFrontend::WindowFrontend(WindowSettings settings)
    : settings_(settings), clock_(settings.start_hundredths) {}

WindowFrontend::~WindowFrontend() { CloseWindow(); }

bool WindowFrontend::DisplayAvailable() {
  std::string reason;
  if (!StartVideo(reason)) return false;
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  return true;
}

bool WindowFrontend::OpenGraphics(const Screen& screen, const Palette& palette) {
  CloseWindow();
  const auto fail = [](const char* what) {
    // Reported as every failed allocation is.
    if (std::string_view(SDL_GetError()) == "Out of memory") throw std::bad_alloc();
    std::cerr << "kaleidoscope: cannot open a window: " << what << ": " << Quoted(SDL_GetError())
              << '\n';
    return false;
  };
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
  SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
  std::string reason;
  if (!StartVideo(reason)) {
    std::cerr << "kaleidoscope: cannot open a window: " << reason << '\n';
    return false;
  }
  auto window = std::make_unique<Window>();
  window->screen = &screen;
  window->palette = &palette;
  window->fit = settings_.fit;
  int scale = settings_.scale.value_or(1);
  if (!settings_.scale) {
    SDL_DisplayMode desktop{};
    if (SDL_GetDesktopDisplayMode(0, &desktop) == 0) scale = ScaleForDesktop(desktop.w, desktop.h);
  }
  // Full screen is set up before the window is first shown, as a window manager or the
  // window itself makes it.
  uint32_t flags = SDL_WINDOW_RESIZABLE;
  if (settings_.fullscreen) flags |= SDL_WINDOW_HIDDEN;
  window->window =
      SDL_CreateWindow(kPlainWindowTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                       kScreenWidth_px * scale, kScreenHeight_px * scale, flags);
  if (!window->window) return fail("creating the window");
  SDL_SetWindowMinimumSize(window->window, kScreenWidth_px / 4, kScreenHeight_px / 4);
  window->renderer = CreateWindowRenderer(window->window);
  if (!window->renderer) return fail("creating the renderer");
  window->texture =
      SDL_CreateTexture(window->renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                        kScreenWidth_px, kScreenHeight_px);
  if (!window->texture) return fail("creating the texture");
  if (settings_.fullscreen) {
    window->SetFullscreen(true);
    SDL_ShowWindow(window->window);
  }
  window->ShowCursorUnlessFullscreen();
  window->pacer.set_min_interval(RefreshInterval(window->window));
  SDL_StartTextInput();
  SDL_SetRenderDrawColor(window->renderer, 0, 0, 0, 255);
  SDL_RenderClear(window->renderer);
  SDL_RenderPresent(window->renderer);
  window_ = std::move(window);
  return true;
}

void WindowFrontend::CloseWindow() { window_.reset(); }

void WindowFrontend::OpenText(const TextScreen& text) {
  program_text_ = &text;
  text_ = text;
  text_in_window_ = window_ && !window_->closed_by_user && isatty(STDOUT_FILENO) == 0;
  if (!text_in_window_) {
    CloseWindow();
    return;
  }
  window_->PresentText(text_, nullptr);
}

void WindowFrontend::ShowTextLine(std::string_view cp866) {
  std::cout << Cp866ToUtf8(cp866) << '\n' << std::flush;
  if (!text_in_window_) return;
  text_ = *program_text_;
  if (!KeepFontCovering(font_, text_)) {
    // No font here draws the lines: they are on standard output alone, as before.
    text_in_window_ = false;
    CloseWindow();
    return;
  }
  window_->PresentText(text_, &*font_);
}

void WindowFrontend::HoldTextScreen() {
  if (text_in_window_ && window_) {
    window_->AwaitDismissal(kTextScreenHold, text_, font_ ? &*font_ : nullptr);
  }
  text_in_window_ = false;
  CloseWindow();
}

KeyBytes WindowFrontend::PollKey() {
  if (!window_) return {};
  window_->DrainEvents();
  window_->PresentIfDue();
  if (window_->keys.empty()) return {};
  const KeyBytes key = window_->keys.front();
  window_->keys.pop_front();
  return key;
}

void WindowFrontend::AwaitUntil(uint32_t hundredths) {
  if (!window_) {
    std::this_thread::sleep_for(clock_.UntilReading(hundredths, kLongestSleep));
    return;
  }
  window_->PresentIfDue();
  if (!window_->keys.empty()) return;
  const auto wait = SleepBefore(clock_, hundredths, window_->pacer);
  // Whole milliseconds, rounded up so that the clock reads its target when the wait ends.
  const int wait_ms = static_cast<int>((wait.count() + 999'999) / 1'000'000);
  SDL_Event event;
  if (SDL_WaitEventTimeout(&event, wait_ms)) {
    window_->Handle(event);
    window_->DrainEvents();
  }
}

void WindowFrontend::WallpaperSeeded(const WallpaperOrigin& origin) {
  if (window_) SetWindowTitle(window_->window, WindowTitle(origin));
}

void WindowFrontend::ReportFailure(std::string_view message) {
  CloseWindow();
  ReportFailureToUser(message);
}

}  // namespace kaleidoscope
