// Pictures in the kitty graphics protocol: a PNG sent in base64 chunks as an
// image of our own id and shown at the cursor, and the query that tells
// whether a terminal speaks the protocol at all.
//
//   std::string out = "\x1b[H";                 // the picture's top-left cell
//   AppendKittyImage(png, getpid(), out);        // shows it, replacing the last one
//   ...
//   AppendKittyDelete(getpid(), out);            // nothing left on the screen
//
// Sending the same id again replaces the image and its placement in one step
// once the last chunk has arrived, so a new frame never flickers or piles up
// on the old one; an id of each program's own (its process id) keeps two
// programs in one terminal from replacing each other's. The terminal answers
// none of these (q=2) and leaves the cursor where it is (C=1).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace kaleidoscope {

inline constexpr uint32_t kKittyQueryId = 6401;

// Appends the chunked commands that transmit `png` and show it at the cursor; `image_id`
// is not 0.
void AppendKittyImage(std::span<const uint8_t> png, uint32_t image_id, std::string& out);

// Appends the command that removes the image and frees its data.
void AppendKittyDelete(uint32_t image_id, std::string& out);

// A query of a 1 x 1 picture that a terminal speaking the protocol answers with
// "ESC _ G i=6401;OK ESC \" and stores nowhere.
std::string_view KittyQuery();

}  // namespace kaleidoscope
