// The browser build's entry point. The page passes the text of its ?time=
// parameter, if any, as the only argument.
#include <emscripten.h>

#include <optional>
#include <string>

#include "app/cli/options.h"
#include "driver/program.h"
#include "frontends/web/browser_clock.h"
#include "frontends/web/web_frontend.h"

namespace {

constexpr int kExitUsage = 2;

EM_JS(void, PageShowUsageError, (const char* utf8),
      { Module.page.usageError(UTF8ToString(utf8)); });

}  // namespace

int main(int argc, char** argv) {
  using namespace kaleidoscope;
  std::optional<uint32_t> start_hundredths;
  if (argc > 1) {
    start_hundredths = ParseTimeOfDay(argv[1]);
    if (!start_hundredths) {
      const std::string message = std::string("kaleidoscope: invalid time '") + argv[1] +
                                  "' (use seconds since midnight, such as 43200.5, or "
                                  "HH:MM:SS[.cc])";
      PageShowUsageError(message.c_str());
      return kExitUsage;
    }
  }
  WebFrontend frontend{BrowserClock(start_hundredths)};
  return RunProgram(frontend);
}
