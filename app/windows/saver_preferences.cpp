/*
 * Turns the two settings into registry text and back, through the parsers the command line's
 * options header declares. Loading starts from the defaults and replaces each one only when its
 * value is present, is a string and parses, so a bad draw time leaves a good fit mode in effect.
 * Saving writes the draw time first and the fit mode only if that succeeded.
 */
#include "app/windows/saver_preferences.h"

#include <windows.h>

#include <optional>

#include "app/cli/options.h"
#include "frontends/win32/console_text.h"

namespace kaleidoscope {

namespace {

constexpr wchar_t kKey[] = L"Software\\Kaleidoscope";
constexpr wchar_t kDrawTimeValue[] = L"DrawTime";
constexpr wchar_t kFitValue[] = L"Fit";
// Longer than any value this program writes.
constexpr DWORD kLongestValue_chars = 32;

std::optional<std::string> ReadText(HKEY key, const wchar_t* name) {
  wchar_t text[kLongestValue_chars + 1] = {};
  // In bytes, as the registry counts. A value that needs more than these 64 bytes makes the query
  // fail, so it reads as missing and is not cut short.
  DWORD size_bytes = kLongestValue_chars * sizeof(wchar_t);
  DWORD type = 0;
  if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(text), &size_bytes) !=
          ERROR_SUCCESS ||
      type != REG_SZ) {
    return std::nullopt;
  }
  // "1.5" stored with its NUL comes back as 8 bytes, which is 4 characters; the loop then drops
  // the last.
  std::wstring_view value(text, size_bytes / sizeof(wchar_t));
  // Stored with its terminating NUL, or without one by another writer.
  while (!value.empty() && value.back() == L'\0') value.remove_suffix(1);
  return Narrowed(value);
}

LSTATUS WriteText(HKEY key, const wchar_t* name, const std::string& text) {
  const std::wstring value = Widened(text);
  // The size of a REG_SZ value includes its NUL: "2" is written as 4 bytes.
  return RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                        static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
}

}  // namespace

std::string DrawTimeText(uint32_t hundredths) {
  std::string text = std::to_string(hundredths / 100);
  const uint32_t rest = hundredths % 100;
  // 200 gives "2" and 150 gives "1.5". The tens digit is written even when it is zero, so 205
  // gives "2.05" and not "2.5".
  if (rest != 0) {
    text += '.';
    text += static_cast<char>('0' + rest / 10);
    if (rest % 10 != 0) text += static_cast<char>('0' + rest % 10);
  }
  return text;
}

SaverPreferences LoadSaverPreferences() {
  SaverPreferences preferences;
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, kKey, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) {
    return preferences;
  }
  if (const auto text = ReadText(key, kDrawTimeValue)) {
    if (const auto draw_time = ParseDrawTime(*text)) preferences.draw_time_hundredths = *draw_time;
  }
  if (const auto text = ReadText(key, kFitValue)) {
    if (const auto fit = ParseFitMode(*text)) preferences.fit = *fit;
  }
  RegCloseKey(key);
  return preferences;
}

bool SaveSaverPreferences(const SaverPreferences& preferences) {
  HKEY key = nullptr;
  LSTATUS status = RegCreateKeyExW(HKEY_CURRENT_USER, kKey, 0, nullptr, REG_OPTION_NON_VOLATILE,
                                   KEY_SET_VALUE, nullptr, &key, nullptr);
  if (status == ERROR_SUCCESS) {
    status = WriteText(key, kDrawTimeValue, DrawTimeText(preferences.draw_time_hundredths));
    if (status == ERROR_SUCCESS) {
      status = WriteText(key, kFitValue, std::string(FitModeName(preferences.fit)));
    }
    RegCloseKey(key);
  }
  // Registry calls return their status and do not promise to set the last error. It is set after
  // the key is closed, so that closing cannot replace it.
  SetLastError(static_cast<DWORD>(status));
  return status == ERROR_SUCCESS;
}

}  // namespace kaleidoscope
