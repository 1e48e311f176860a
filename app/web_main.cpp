// The browser build's entry point. The page's ?time=, ?draw-time=,
// ?random-bits= and ?fit= parameters are its "--time=T", "--draw-time=S",
// "--random-bits=N" and "--fit=MODE" arguments, read from the page with
// their lengths: as C strings in argv a NUL (%00) in a value would cut it
// short, and "12:00:01%00junk" would count as 12:00:01. It tells the page the
// draw time in effect for its share links.
#include <emscripten.h>

#include <string>
#include <string_view>
#include <vector>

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
EM_JS(int, PageArgumentCount, (), { return Module.page.arguments.length; });
EM_JS(int, PageArgumentSize, (int index),
      { return lengthBytesUTF8(Module.page.arguments[index]); });
// Writes the argument's UTF-8 bytes, every NUL among them, and a NUL after them.
EM_JS(void, PageCopyArgument, (int index, char* bytes, int size),
      { stringToUTF8(Module.page.arguments[index], bytes, size + 1); });

std::vector<std::string> PageArguments() {
  std::vector<std::string> arguments(static_cast<std::size_t>(PageArgumentCount()));
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const int index = static_cast<int>(i);
    arguments[i].resize(static_cast<std::size_t>(PageArgumentSize(index)));
    PageCopyArgument(index, arguments[i].data(), static_cast<int>(arguments[i].size()));
  }
  return arguments;
}

}  // namespace

int main() {
  using namespace kaleidoscope;
  const std::vector<std::string> arguments = PageArguments();
  const std::vector<std::string_view> views(arguments.begin(), arguments.end());
  const ParsedCommandLine parsed = ParseArguments(views);
  if (parsed.exit_code) {
    // The page has no --help to point to: the first line says what is wrong.
    const std::string& message = parsed.message;
    PageShowUsageError(message.substr(0, message.find('\n')).c_str());
    return *parsed.exit_code;
  }
  const Options& options = parsed.options;
  PageDrawTime(static_cast<int>(options.draw_time_hundredths),
               static_cast<int>(kDefaultDrawTime_hundredths));
  WebFrontend frontend{BrowserClock(options.start_hundredths), options.fit};
  return RunProgram(frontend, ProgramSettingsOf(options));
}
