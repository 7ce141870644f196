// Traffic: monitors the radio traffic of a wireless sensor network.
#include "toolkit/Clock.h"
#include "toolkit/Paths.h"
#include "traffic/MainWindow.h"
#include "traffic/TrafficApplication.h"

namespace {

// The one traffic model of the program: a static area that lives for the whole run
// and is ready before any window exists.
traffic::TrafficModel ProgramModel;

}  // namespace

int main(int argc, char** argv) {
  traffic::TrafficApplication app(argc, argv);
  toolkit::LocalClock clock;

  traffic::MainWindowSetup setup;
  setup.ProgramPath = toolkit::ProgramPath();
  setup.Model = &ProgramModel;
  setup.Clock = &clock;
  for (int i = 1; i < argc; ++i) setup.Arguments.emplace_back(argv[i]);
  setup.Errors = &app;

  traffic::MainWindow window(setup);
  window.show();
  return app.exec();
}
