// How large an exported picture may be. Where the screen goes in it is the
// fitting rule (frontends/picture/fit_layout.h), as in a window.
#pragma once

namespace kaleidoscope {

// Each side of an export, at most.
inline constexpr int kLargestExport_px = 16384;

}  // namespace kaleidoscope
