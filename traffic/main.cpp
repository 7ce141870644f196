// Traffic: monitors the radio traffic of a wireless sensor network.
#include <string>
#include <vector>

#include "TrafApp.h"
#include "fmTraf.h"
#include "toolkit/DateTime.h"
#include "toolkit/Text.h"
#include "toolkit/Clock.h"
#include "toolkit/Paths.h"

namespace {

// The one traffic model of the program: a static area that lives for the whole run
// and is ready before any window exists.
TTrafficModel TrafficModel;

}  // namespace

int main(int argc, char** argv) {
  TTrafApp app(argc, argv);
  toolkit::LocalClock clock;

  TTrafSetup setup;
  setup.ProgramPath = toolkit::ProgramPath();
  setup.Model = &TrafficModel;
  setup.Clock = &clock;
  for (int i = 1; i < argc; ++i) setup.Arguments.emplace_back(argv[i]);

  TfrmTraf window(setup);
  window.show();
  return app.exec();
}
