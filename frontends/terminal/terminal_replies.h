// The terminal's answers to the graphics queries, picked out of the bytes it
// sends on standard input, where they may come in pieces, among keys, or
// beside garbage.
//
//   ReplyScanner scanner;
//   std::string keys;
//   scanner.Feed(bytes_read, &keys);   // replies recorded, every other byte in `keys`
//   if (scanner.replies().device_attributes) { ... }
//
// Recognised: the kitty graphics answer "ESC _ G i=6401;OK ESC \" (another
// message there is the protocol refusing the query), the primary device
// attributes "CSI ? Ps ; ... c" (a 4 among them: sixel), and the window
// reports "CSI 6 ; h ; w t" (the cell size) and "CSI 4 ; h ; w t" (the text
// area), in pixels.
#pragma once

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

class ReplyScanner {
 public:
  // Records the replies in `bytes`, after whatever the last call kept of a reply
  // cut off at its end. Every other byte is appended to `other`, or dropped when
  // `other` is null; an ESC that ends `bytes` goes there too, as the Escape key,
  // unless `other` is null.
  void Feed(std::string_view bytes, std::string* other);

  const TerminalReplies& replies() const { return replies_; }

  // Before a new query: its device attributes have not come yet.
  void AwaitDeviceAttributes() { replies_.device_attributes = false; }

 private:
  TerminalReplies replies_;
  std::string pending_;  // the start of a reply the last call could not finish
};

}  // namespace kaleidoscope
