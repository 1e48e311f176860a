/*
 * Converts between fit modes and their names; the parser compares with what FitModeName returns,
 * so each spelling stands in one place.
 */
#include "frontends/picture/fit_mode.h"

namespace kaleidoscope {

std::optional<FitMode> ParseFitMode(std::string_view name) {
  for (const FitMode mode : {FitMode::kCover, FitMode::kContain, FitMode::kWhole}) {
    if (name == FitModeName(mode)) return mode;
  }
  return std::nullopt;
}

std::string_view FitModeName(FitMode mode) {
  switch (mode) {
    case FitMode::kCover:
      return "cover";
    case FitMode::kContain:
      return "contain";
    case FitMode::kWhole:
      return "whole";
  }
  // Reached only by a value outside the enumeration.
  return "cover";
}

}  // namespace kaleidoscope
