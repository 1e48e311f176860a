// The browser build's entry point. The page passes its ?time= and
// ?draw-time= parameters as "--time=T" and "--draw-time=S" arguments.
#include <emscripten.h>

#include <string>

#include "app/cli/options.h"
#include "driver/program.h"
#include "frontends/web/browser_clock.h"
#include "frontends/web/web_frontend.h"

namespace {

EM_JS(void, PageShowUsageError, (const char* utf8),
      { Module.page.usageError(UTF8ToString(utf8)); });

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
  WebFrontend frontend{BrowserClock(parsed.options.start_hundredths)};
  return RunProgram(frontend, {.draw_time_hundredths = parsed.options.draw_time_hundredths});
}
