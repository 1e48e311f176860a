// The browser build's entry point. The page passes its ?time=, ?draw-time=
// and ?random-bits= parameters as "--time=T", "--draw-time=S" and
// "--random-bits=N" arguments, and learns the draw time in effect for its
// share links.
#include <emscripten.h>

#include <string>

#include "app/cli/options.h"
#include "driver/program.h"
#include "frontends/web/browser_clock.h"
#include "frontends/web/web_frontend.h"
#include "pattern/draw_pace.h"

namespace {

EM_JS(void, PageShowUsageError, (const char* utf8),
      { Module.page.usageError(UTF8ToString(utf8)); });
EM_JS(void, PageDrawTime, (int hundredths, int default_hundredths),
      { Module.page.drawTime(hundredths, default_hundredths); });

}  // namespace

int main(int argc, char** argv) {
  using namespace kaleidoscope;
  const ParsedCommandLine parsed = ParseCommandLine(argc, argv);
  if (parsed.exit_code) {
    // The page has no --help to point to: the first line says what is wrong.
    const std::string& message = parsed.message;
    PageShowUsageError(message.substr(0, message.find('\n')).c_str());
    return *parsed.exit_code;
  }
  const Options& options = parsed.options;
  PageDrawTime(static_cast<int>(options.draw_time_hundredths),
               static_cast<int>(kDefaultDrawTime_hundredths));
  WebFrontend frontend{BrowserClock(options.start_hundredths)};
  return RunProgram(frontend, {.draw_time_hundredths = options.draw_time_hundredths,
                               .start_random_bits = options.random_bits});
}
