// The terminal's answers to the graphics queries, picked out of the bytes it
// sends on standard input, where they may come in pieces, among keys, or
// beside garbage.
//
//   ReplyScanner scanner;
//   std::string keys;
//   scanner.Feed(bytes_read, steady_clock::now(), keys);  // replies recorded, the rest in `keys`
//   scanner.Expire(steady_clock::now(), keys);            // at each look with nothing to read
//   if (scanner.replies().device_attributes) { ... }
//
// Recognised: the kitty graphics answer "ESC _ G i=6401;OK ESC \" (another
// message there is the protocol refusing the query), the primary device
// attributes "CSI ? Ps ; ... c" (a 4 among them: sixel), and the window
// reports "CSI 6 ; h ; w t" (the cell size) and "CSI 4 ; h ; w t" (the text
// area), in pixels.
//
// The start of an answer cut off at the end of a read is kept for the next.
// What a key sends too (a lone ESC is the Escape key; ESC [ and ESC _ are Alt
// with a character) is kept only for kEscapeDelay, as terminals and editors
// tell the Escape key from a sequence: when nothing has continued it by then,
// its bytes are keys after all. A longer start is no key's, and waits for
// the rest of its answer.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace kaleidoscope {

struct PixelSize {
  int width = 0;
  int height = 0;
  friend bool operator==(const PixelSize&, const PixelSize&) = default;
};

struct TerminalReplies {
  bool kitty_graphics = false;     // the kitty query was answered OK
  bool device_attributes = false;  // the primary device attributes came
  bool sixel = false;              // and listed sixel graphics
  std::optional<PixelSize> cell = std::nullopt;
  std::optional<PixelSize> text_area = std::nullopt;
};

// How long the start of an answer that a key also sends waits for the rest.
inline constexpr std::chrono::milliseconds kEscapeDelay{100};

class ReplyScanner {
 public:
  using Clock = std::chrono::steady_clock;

  // Records the replies in `bytes`, read at `now`, after whatever was kept of a reply
  // cut off; appends every other byte to `keys`, in the order they came.
  void Feed(std::string_view bytes, Clock::time_point now, std::string& keys);

  // Appends to `keys` the bytes kept of a reply that a key sends too, once nothing has
  // continued them for kEscapeDelay by `now`.
  void Expire(Clock::time_point now, std::string& keys);

  // When the kept bytes expire; nullopt when none are kept that can.
  std::optional<Clock::time_point> ExpiresAt() const;

  // Whether bytes of a reply cut off are kept: more input belongs to it first.
  bool KeepsBytes() const { return !pending_.empty(); }

  const TerminalReplies& replies() const { return replies_; }

  // Before a new query: its device attributes have not come yet.
  void AwaitDeviceAttributes() { replies_.device_attributes = false; }

  // Forgets the replies recorded so far, such as tmux's own answer for the terminal
  // outside, and keeps any bytes kept.
  void ForgetReplies() { replies_ = {}; }

 private:
  TerminalReplies replies_;
  std::string pending_;                // the start of a reply the last call could not finish
  Clock::time_point pending_since_{};  // when its last byte came
};

}  // namespace kaleidoscope
