#include "frontends/web/web_frontend.h"

#include <emscripten.h>
#include <wasm_simd128.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "frontends/console/cp866.h"
#include "frontends/picture/differing_rect.h"
#include "frontends/web/browser_keys.h"

// Lets the page run for up to `ms` milliseconds; a key typed meanwhile ends the
// sleep (page_sleep.js).
extern "C" void kaleidoscope_page_sleep(double ms);
// Lets the browser have one turn (paint, take keys) and comes back at once (page_sleep.js).
extern "C" void kaleidoscope_page_yield();

namespace kaleidoscope {

namespace {

// While the program draws, a key poll lets the page run (paint, take keys)
// at most this often, by the clock rather than by the count of polls, whose
// pace depends on the machine. A yield costs the browser's turn, a millisecond
// or two for painting the canvas, several wallpapers' time on a fast machine;
// a twentieth of a second still feels immediate for a key and keeps a slow
// machine's page alive.
constexpr double kYieldInterval_ms = 50.0;

constexpr double kLongestSleep_ms = 1000.0;

// While the program draws, the fitted picture takes at most about a tenth of the time:
// after a paint that took t, the next waits until 9 t have passed (a tile's change
// costs little and is shown at every yield; a whole picture of millions of device
// pixels, while wallpapers follow each other at once, some ten times a second). When
// the program rests, it is painted at once.
constexpr double kFittedShare = 9.0;

constexpr std::string_view kPressAnyKey = "Press any key to return to system";

WebFrontend* current = nullptr;

EM_JS(int, PageOpenGraphics, (), { return Module.page.openGraphics() ? 1 : 0; });
EM_JS(void, PagePaint, (const uint32_t* rgba, int width, int height),
      { Module.page.paint(HEAPU8.subarray(rgba, rgba + width * height * 4), width, height); });
// With the part of it the picture shows in (the rest is bars) and the part that changed,
// in device pixels.
EM_JS(
    void, PagePaintFitted,
    (const uint32_t* rgba, int width, int height, int left, int top, int right, int bottom,
     int changed_left, int changed_top, int changed_right, int changed_bottom),
    {
      Module.page.paintFitted(
          HEAPU8.subarray(rgba, rgba + width * height * 4), width, height,
          {left, top, right, bottom},
          {left : changed_left, top : changed_top, right : changed_right, bottom : changed_bottom});
    });
// The fitted canvas's size in device pixels, as the page lays it out.
EM_JS(int, PageFittedWidth, (), { return Module.page.fittedSize().width; });
EM_JS(int, PageFittedHeight, (), { return Module.page.fittedSize().height; });
EM_JS(void, PageShowText, (const char* utf8), { Module.page.showText(UTF8ToString(utf8)); });
// -1 when no key is waiting; otherwise the key's modifiers (1 Shift, 2 Ctrl, 4 Alt), with
// its KeyboardEvent.key and .code written to `text` as "key\tcode".
EM_JS(int, PageTakeKey, (char* text, int size), {
  const event = Module.page.takeKey();
  if (!event) return -1;
  stringToUTF8(event.key + '\t' + event.code, text, size);
  return (event.shiftKey ? 1 : 0) | (event.ctrlKey ? 2 : 0) | (event.altKey ? 4 : 0);
});
EM_JS(void, PageWallpaperSeeded, (int count, int reseed_hundredths, int kept_random_bits),
      { Module.page.wallpaperSeeded(count, reseed_hundredths, kept_random_bits); });
EM_JS(void, PageWallpaperFinished, (int count, double ms),
      { Module.page.wallpaperFinished(count, ms); });
EM_JS(void, PageProgramEnded, (int exit_code, int after_key),
      { Module.page.programEnded(exit_code, after_key != 0); });

// Room for a key event's names, "ArrowRight\tArrowRight" and the like.
constexpr int kKeyTextSize = 64;
constexpr int kShiftHeld = 1;
constexpr int kCtrlHeld = 2;
constexpr int kAltHeld = 4;

uint32_t Rgba(const Rgb18& colour) {
  return static_cast<uint32_t>(ToEightBit(colour.red)) |
         static_cast<uint32_t>(ToEightBit(colour.green)) << 8 |
         static_cast<uint32_t>(ToEightBit(colour.blue)) << 16 | 0xFF000000u;
}

// The canvas's pixels for the screen's attributes, sixteen at a time: a
// colour is 16 entries of one byte per channel, so one swizzle looks up a
// channel for sixteen attributes, and shuffles weave the channels into RGBA.
// The canvas is painted at every tile, every yield and every wallpaper's end,
// and pixel by pixel this took longer than the comparison and copy around it.
void FillRgba(std::span<const uint8_t> attributes, const Palette& palette, uint32_t* rgba) {
  constexpr std::size_t kBlock = 16;
  std::array<uint8_t, kAttributeCount> red{};
  std::array<uint8_t, kAttributeCount> green{};
  std::array<uint8_t, kAttributeCount> blue{};
  std::array<uint32_t, kAttributeCount> colours{};
  for (std::size_t i = 0; i < kAttributeCount; ++i) {
    colours[i] = Rgba(palette[static_cast<int>(i)]);
    red[i] = static_cast<uint8_t>(colours[i]);
    green[i] = static_cast<uint8_t>(colours[i] >> 8);
    blue[i] = static_cast<uint8_t>(colours[i] >> 16);
  }
  const v128_t reds = wasm_v128_load(red.data());
  const v128_t greens = wasm_v128_load(green.data());
  const v128_t blues = wasm_v128_load(blue.data());
  const v128_t opaque = wasm_u8x16_splat(0xFF);
  const v128_t low_bits = wasm_u8x16_splat(kHighestAttribute);
  std::size_t i = 0;
  for (; i + kBlock <= attributes.size(); i += kBlock) {
    const v128_t index = wasm_v128_and(wasm_v128_load(attributes.data() + i), low_bits);
    const v128_t r = wasm_i8x16_swizzle(reds, index);
    const v128_t g = wasm_i8x16_swizzle(greens, index);
    const v128_t b = wasm_i8x16_swizzle(blues, index);
    const v128_t rg_low =
        wasm_i8x16_shuffle(r, g, 0, 16, 1, 17, 2, 18, 3, 19, 4, 20, 5, 21, 6, 22, 7, 23);
    const v128_t rg_high =
        wasm_i8x16_shuffle(r, g, 8, 24, 9, 25, 10, 26, 11, 27, 12, 28, 13, 29, 14, 30, 15, 31);
    const v128_t ba_low =
        wasm_i8x16_shuffle(b, opaque, 0, 16, 1, 17, 2, 18, 3, 19, 4, 20, 5, 21, 6, 22, 7, 23);
    const v128_t ba_high =
        wasm_i8x16_shuffle(b, opaque, 8, 24, 9, 25, 10, 26, 11, 27, 12, 28, 13, 29, 14, 30, 15, 31);
    uint32_t* const out = rgba + i;
    wasm_v128_store(out, wasm_i16x8_shuffle(rg_low, ba_low, 0, 8, 1, 9, 2, 10, 3, 11));
    wasm_v128_store(out + 4, wasm_i16x8_shuffle(rg_low, ba_low, 4, 12, 5, 13, 6, 14, 7, 15));
    wasm_v128_store(out + 8, wasm_i16x8_shuffle(rg_high, ba_high, 0, 8, 1, 9, 2, 10, 3, 11));
    wasm_v128_store(out + 12, wasm_i16x8_shuffle(rg_high, ba_high, 4, 12, 5, 13, 6, 14, 7, 15));
  }
  for (; i < attributes.size(); ++i) rgba[i] = colours[attributes[i] & kHighestAttribute];
}

// XRGB to the canvas's RGBA in place, four pixels at a time: 0x00RRGGBB is the bytes
// B, G, R, 0 in memory, and a canvas wants R, G, B, 255.
void XrgbToRgba(std::span<uint32_t> pixels) {
  constexpr std::size_t kBlock = 4;
  const v128_t opaque = wasm_u32x4_splat(0xFF000000u);
  std::size_t i = 0;
  for (; i + kBlock <= pixels.size(); i += kBlock) {
    const v128_t xrgb = wasm_v128_load(pixels.data() + i);
    const v128_t rgb =
        wasm_i8x16_shuffle(xrgb, xrgb, 2, 1, 0, 3, 6, 5, 4, 7, 10, 9, 8, 11, 14, 13, 12, 15);
    wasm_v128_store(pixels.data() + i, wasm_v128_or(rgb, opaque));
  }
  for (; i < pixels.size(); ++i) {
    const uint32_t x = pixels[i];
    pixels[i] = 0xFF000000u | (x & 0x0000FF00u) | (x >> 16 & 0xFFu) | (x & 0xFFu) << 16;
  }
}

}  // namespace

WebFrontend::WebFrontend(BrowserClock clock, FitMode fit) : clock_(clock), fit_(fit) {
  current = this;
}

WebFrontend::~WebFrontend() {
  if (current == this) current = nullptr;
}

WebFrontend& WebFrontend::Current() {
  if (current == nullptr) std::abort();
  return *current;
}

bool WebFrontend::OpenGraphics(const Screen& screen, const Palette& palette) {
  if (PageOpenGraphics() == 0) return false;
  screen_ = &screen;
  palette_ = &palette;
  graphics_shown_ = true;
  shown_screen_.reset();
  rgba_.resize(screen.attributes().size());
  return true;
}

void WebFrontend::OpenText(const TextScreen& text) {
  graphics_shown_ = false;
  text_ = &text;
  ShowTextScreen(text);
}

void WebFrontend::ShowTextLine(std::string_view) { ShowTextScreen(*text_); }

KeyBytes WebFrontend::PollKey() {
  const double now_ms = emscripten_get_now();
  if (now_ms - last_yield_ms_ >= kYieldInterval_ms) {
    Present();
    PresentFitted(false);
    kaleidoscope_page_yield();
    last_yield_ms_ = emscripten_get_now();
  }
  // Key events that are no keystroke (Shift alone, say) are passed over.
  std::array<char, kKeyTextSize> text{};
  for (int modifiers; (modifiers = PageTakeKey(text.data(), kKeyTextSize)) >= 0;) {
    const std::string_view event(text.data());
    const std::size_t tab = event.find('\t');
    const std::optional<KeyBytes> key = BrowserKeyBytes(
        event.substr(0, tab), tab == std::string_view::npos ? "" : event.substr(tab + 1),
        {.shift = (modifiers & kShiftHeld) != 0,
         .ctrl = (modifiers & kCtrlHeld) != 0,
         .alt = (modifiers & kAltHeld) != 0});
    if (key) return *key;
  }
  return {};
}

void WebFrontend::AwaitUntil(uint32_t hundredths) {
  Present();
  PresentFitted(true);
  // Whole milliseconds, rounded up so that the clock reads its target when the sleep ends;
  // at most a second, so that a clock set meanwhile is noticed. A key wakes the sleep and
  // waits in the page's queue for the poll that follows.
  kaleidoscope_page_sleep(std::ceil(clock_.MillisecondsUntil(hundredths, kLongestSleep_ms)));
  last_yield_ms_ = emscripten_get_now();
}

void WebFrontend::WallpaperStarted() { cycle_start_ms_ = emscripten_get_now(); }

void WebFrontend::WallpaperSeeded(const WallpaperOrigin& origin) {
  PageWallpaperSeeded(wallpapers_ + 1, static_cast<int>(origin.reseed_hundredths),
                      origin.kept_random_bits);
}

void WebFrontend::WallpaperFinished() {
  const double now_ms = emscripten_get_now();
  ++wallpapers_;
  Present();
  PageWallpaperFinished(wallpapers_, now_ms - cycle_start_ms_);
}

void WebFrontend::ReportFailure(std::string_view message) {
  // A failure in graphics mode is reported on a fresh text screen; one in
  // text mode follows what is already there. The program's own text screen is still
  // there (program_end.cpp), and stays as the run left it.
  TextScreen report = graphics_shown_ || text_ == nullptr ? TextScreen{} : *text_;
  graphics_shown_ = false;
  failure_reported_ = true;
  report.WriteLine("");
  report.WriteLine(message);
  report.WriteLine(kPressAnyKey);
  ShowTextScreen(report);
}

void WebFrontend::End(int exit_code) {
  Present();
  PresentFitted(true);
  PageProgramEnded(exit_code, failure_reported_ ? 1 : 0);
  emscripten_force_exit(exit_code);
  std::abort();
}

void WebFrontend::Present() {
  if (!graphics_shown_) return;
  const bool everything = !shown_screen_ || *palette_ != shown_palette_;
  const PixelRect changed = everything ? PixelRect{0, 0, kScreenWidth_px, kScreenHeight_px}
                                       : DifferingRect(*shown_screen_, *screen_);
  if (changed.empty()) return;
  FillRgba(screen_->attributes(), *palette_, rgba_.data());
  if (!shown_screen_) shown_screen_ = std::make_unique<Screen>();
  *shown_screen_ = *screen_;
  shown_palette_ = *palette_;
  PagePaint(rgba_.data(), kScreenWidth_px, kScreenHeight_px);
  fitted_everything_ = fitted_everything_ || everything;
  fitted_change_ = Bounding(fitted_change_, changed);
}

void WebFrontend::PresentFitted(bool at_rest) {
  if (!graphics_shown_) return;
  const double start_ms = emscripten_get_now();
  if (!at_rest && start_ms - fitted_painted_ms_ < kFittedShare * fitted_cost_ms_) return;
  const int width = PageFittedWidth();
  const int height = PageFittedHeight();
  if (width != painter_.layout().width_px || height != painter_.layout().height_px) {
    painter_ = FitPainter(width, height, fit_);
    fitted_.resize(static_cast<std::size_t>(std::max(width, 0)) *
                   static_cast<std::size_t>(std::max(height, 0)));
    fitted_everything_ = true;
  }
  // Painted again where the screen changed only, as the program draws a tile or two
  // between yields; all of it after a new size or palette.
  const PixelRect area =
      fitted_everything_ ? PixelRect{0, 0, width, height} : painter_.AreaTouchedBy(fitted_change_);
  fitted_everything_ = false;
  fitted_change_ = {};
  if (fitted_.empty() || area.empty()) return;
  const XrgbBuffer target{fitted_.data(), std::ptrdiff_t{width} * 4};
  painter_.Paint(*screen_, *palette_, target, area);
  for (int y = area.top; y < area.bottom; ++y) {
    XrgbToRgba({target.Row(y) + area.left, static_cast<std::size_t>(area.width())});
  }
  const PixelRect& picture = painter_.layout().picture;
  PagePaintFitted(fitted_.data(), width, height, picture.left, picture.top, picture.right,
                  picture.bottom, area.left, area.top, area.right, area.bottom);
  fitted_painted_ms_ = emscripten_get_now();
  fitted_cost_ms_ = fitted_painted_ms_ - start_ms;
}

void WebFrontend::ShowTextScreen(const TextScreen& text) {
  std::string rows;
  for (int row = 0; row < kTextRows; ++row) {
    if (row != 0) rows += '\n';
    rows += Cp866ToUtf8(text.Row(row));
  }
  PageShowText(rows.c_str());
}

}  // namespace kaleidoscope
