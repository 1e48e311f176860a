// The PC console fonts installed on this machine (Debian's console-setup puts
// them in /usr/share/consolefonts/, kbd elsewhere in /usr/share/kbd/), for
// showing the text screen as VGA text mode did.
//
//   std::optional<PsfFont> font = FindConsoleFont(8, 16, U"Шестигранный");
//   if (!font) ...;   // no font of that size draws those characters here
//   if (!KeepFontCovering(font, text)) ...;   // none draws the text screen's characters
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "frontends/text_screen/psf_font.h"
#include "platform/frontend/text_screen.h"

namespace kaleidoscope {

// A font of glyphs `width_px` x `height_px` that draws every one of `characters`:
// the VGA-like fonts of the Cyrillic and Unicode sets first, then any other in
// the folders in the order of their names. Reads .psf and gzip'ed .psf.gz files;
// a file it cannot read or parse is passed over. Nothing if none fits.
std::optional<PsfFont> FindConsoleFont(int width_px, int height_px, std::u32string_view characters);

// Keeps `font` while it draws every character on `text`, else looks for an 8 x 16 font
// that does (FindConsoleFont); false, with no font, when there is none.
bool KeepFontCovering(std::optional<PsfFont>& font, const TextScreen& text);

}  // namespace kaleidoscope
