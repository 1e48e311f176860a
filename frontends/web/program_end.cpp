// The end of the program in the browser. There is no process to leave and no
// exception to unwind with (the build has none: under ASYNCIFY they would
// cost every call that may throw), so the program stops where it stands: the
// front end shows the report, tells the page the exit code and stops the
// runtime. The browser build links this in place of kaleidoscope_program_end.
#include "frontends/web/web_frontend.h"
#include "platform/base/failure.h"

namespace kaleidoscope {

void RaiseFailure(std::string_view message) {
  WebFrontend& frontend = WebFrontend::Current();
  frontend.ReportFailure(message);
  frontend.End(kExitCodeFailure);
}

void EndProgramWithCode(int exit_code) { WebFrontend::Current().End(exit_code); }

}  // namespace kaleidoscope
