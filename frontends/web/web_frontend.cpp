#include "frontends/web/web_frontend.h"

#include <emscripten.h>
#include <wasm_simd128.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "frontends/console/cp866.h"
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

constexpr std::string_view kPressAnyKey = "Press any key to return to system";

WebFrontend* current = nullptr;

EM_JS(int, PageOpenGraphics, (), { return Module.page.openGraphics() ? 1 : 0; });
EM_JS(void, PagePaint, (const uint32_t* rgba, int width, int height),
      { Module.page.paint(HEAPU8.subarray(rgba, rgba + width * height * 4), width, height); });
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

}  // namespace

WebFrontend::WebFrontend(BrowserClock clock) : clock_(clock) { current = this; }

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
  shown_attributes_.clear();
  rgba_.resize(screen.attributes().size());
  return true;
}

void WebFrontend::OpenText() {
  graphics_shown_ = false;
  text_.Clear();
  ShowTextScreen();
}

void WebFrontend::ShowTextLine(std::string_view cp866) {
  text_.WriteLine(cp866);
  ShowTextScreen();
}

KeyBytes WebFrontend::PollKey() {
  const double now_ms = emscripten_get_now();
  if (now_ms - last_yield_ms_ >= kYieldInterval_ms) {
    Present();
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
  // text mode follows what is already there.
  if (graphics_shown_) {
    graphics_shown_ = false;
    text_.Clear();
  }
  failure_reported_ = true;
  text_.WriteLine("");
  text_.WriteLine(message);
  text_.WriteLine(kPressAnyKey);
  ShowTextScreen();
}

void WebFrontend::End(int exit_code) {
  if (graphics_shown_) Present();
  PageProgramEnded(exit_code, failure_reported_ ? 1 : 0);
  emscripten_force_exit(exit_code);
  std::abort();
}

void WebFrontend::Present() {
  if (!graphics_shown_) return;
  const std::span<const uint8_t> attributes = screen_->attributes();
  if (*palette_ == shown_palette_ &&
      std::equal(attributes.begin(), attributes.end(), shown_attributes_.begin(),
                 shown_attributes_.end())) {
    return;
  }
  FillRgba(attributes, *palette_, rgba_.data());
  shown_attributes_.assign(attributes.begin(), attributes.end());
  shown_palette_ = *palette_;
  PagePaint(rgba_.data(), kScreenWidth_px, kScreenHeight_px);
}

void WebFrontend::ShowTextScreen() {
  std::string rows;
  for (int row = 0; row < kTextRows; ++row) {
    if (row != 0) rows += '\n';
    rows += Cp866ToUtf8(text_.Row(row));
  }
  PageShowText(rows.c_str());
}

}  // namespace kaleidoscope
