#include "frontends/saver/saver_module.h"

namespace {

using kaleidoscope::Frontend;
using kaleidoscope::MonitorCoverFrontend;
using kaleidoscope::MonitorCoverSettings;
using kaleidoscope::SaverFrontend;
using kaleidoscope::SaverSettings;

Frontend* Create(const SaverSettings& settings) { return new SaverFrontend(settings); }

Frontend* CreateMonitorCover(const MonitorCoverSettings& settings) {
  return new MonitorCoverFrontend(settings);
}

void Destroy(Frontend* frontend) { delete frontend; }

}  // namespace

// The module exports this symbol only (its version script hides the rest).
extern "C" [[gnu::visibility("default")]] const kaleidoscope::SaverModule kaleidoscope_saver_module{
    Create, CreateMonitorCover, Destroy};
