// The kaleidoscope executable: reads the command line, picks a front end and
// runs the program on it.
#include <ctime>
#include <iostream>

#include "driver/program.h"
#include "platform/cli/options.h"
#include "platform/headless/headless_frontend.h"

namespace {

uint32_t LocalTimeOfDayHundredths() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  tm local{};
  localtime_r(&now.tv_sec, &local);
  return static_cast<uint32_t>((local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec) * 100 +
                               now.tv_nsec / 10'000'000);
}

}  // namespace

int main(int argc, char** argv) {
  using namespace kaleidoscope;
  const ParsedCommandLine parsed = ParseCommandLine(argc, argv);
  if (parsed.exit_code) {
    (*parsed.exit_code == 0 ? std::cout : std::cerr) << parsed.message;
    return *parsed.exit_code;
  }
  const Options& options = parsed.options;
  if (options.frontend != FrontendChoice::kHeadless) {
    std::cerr << "kaleidoscope: this build has only the headless front end; use --headless\n";
    return 2;
  }
  HeadlessFrontend frontend({.start_hundredths = options.start_hundredths.value_or(
                                 LocalTimeOfDayHundredths() % kHundredthsPerDay),
                             .cycles = options.cycles,
                             .png_path = options.png_path});
  return RunProgram(frontend);
}
