/*
 * Builds the commands that show and delete a picture, appending them to the caller's string;
 * writing them to the terminal is left to the caller.
 */
#include "frontends/terminal/kitty_image.h"

#include <algorithm>

#include "frontends/terminal/base64.h"

namespace kaleidoscope {

namespace {

// The protocol's limit for one chunk of base64 text, from whole groups of three bytes.
constexpr std::size_t kChunkBytes = 4096 / 4 * 3;

}  // namespace

void AppendKittyImage(std::span<const uint8_t> png, uint32_t image_id, std::string& out) {
  const std::string id = std::to_string(image_id);
  std::size_t at = 0;
  do {
    // 7000 bytes go out as chunks of 3072, 3072 and 856. An empty picture still makes one pass,
    // with no data and m=0.
    const std::size_t size = std::min(kChunkBytes, png.size() - at);
    const bool last = at + size == png.size();
    out += "\x1b_G";
    // Later chunks carry only the m key.
    if (at == 0) out.append("a=T,f=100,q=2,C=1,i=").append(id).append(",p=1,");
    out += last ? "m=0;" : "m=1;";
    AppendBase64(png.subspan(at, size), out);
    out += "\x1b\\";
    at += size;
  } while (at < png.size());
}

void AppendKittyDelete(uint32_t image_id, std::string& out) {
  out.append("\x1b_Ga=d,d=I,q=2,i=").append(std::to_string(image_id)).append("\x1b\\");
}

std::string_view KittyQuery() { return "\x1b_Gi=6401,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\"; }

}  // namespace kaleidoscope
