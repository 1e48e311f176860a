// How the 640 x 480 screen fills an area of another size: a window, a full
// screen, a screensaver's window, a page or an exported image.
//
//   std::optional<FitMode> mode = ParseFitMode("contain");   // FitMode::kContain
//   std::string_view name = FitModeName(FitMode::kCover);    // "cover"
//
// kCover fills the whole area, centred, cropping what overflows equally on both
// sides; kContain shows the whole picture as large as it fits, centred, with bars
// on one axis; kWhole shows it at the largest whole factor that fits, centred,
// every screen pixel a square of whole pixels. frontends/picture/fit_layout.h
// gives the geometry of each.
#pragma once

#include <optional>
#include <string_view>

namespace kaleidoscope {

enum class FitMode { kCover, kContain, kWhole };

inline constexpr FitMode kDefaultFitMode = FitMode::kCover;

// "cover", "contain" or "whole", exactly; nullopt for anything else.
std::optional<FitMode> ParseFitMode(std::string_view name);

// The name ParseFitMode reads.
std::string_view FitModeName(FitMode mode);

}  // namespace kaleidoscope
