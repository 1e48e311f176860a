/*
 * Forwards clock, key, text and exit requests, normalising what the front end returns.
 */
#include "platform/services/services.h"

#include <algorithm>

#include "platform/base/failure.h"

namespace kaleidoscope {

float Services::ClockSeconds() {
  const uint32_t hundredths = ClockHundredths();
  // The integer stays exact where the float rounds: from 65536 seconds up, float steps are 1/128
  // second.
  last_clock_seconds_hundredths_ = hundredths;
  return static_cast<float>(static_cast<double>(hundredths) / 100.0);
}

Text Services::PollKey() {
  const KeyBytes key = frontend_.PollKey();
  // A front end's size past its bytes would read beyond them.
  return Text(std::string_view(key.bytes, std::min<std::size_t>(key.size, sizeof key.bytes)));
}

void Services::PrintLine(std::string_view text) {
  // The same bytes go to both the text screen and the front end.
  text_screen_.WriteLine(text);
  frontend_.ShowTextLine(text);
}

void Services::EndProgram() { EndProgramWithCode(0); }

}  // namespace kaleidoscope
