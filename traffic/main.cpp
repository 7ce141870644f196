// Traffic: monitors the radio traffic of a wireless sensor network, in a window or,
// with --headless, without one.
#include <QObject>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "toolkit/AppFolders.h"
#include "toolkit/Clock.h"
#include "toolkit/Paths.h"
#include "toolkit/ProgramHelp.h"
#include "traffic/FirstPaintProbe.h"
#include "traffic/MainWindow.h"
#include "traffic/TrafficApplication.h"
#include "traffic/core/CommandLine.h"
#include "traffic/core/TrafficFiles.h"
#include "traffic/core/TrafficUsage.h"
#include "traffic/headless/HeadlessApplication.h"
#include "traffic/headless/HeadlessRun.h"
#include "traffic/headless/StopSignals.h"

namespace {

int RunHeadless(int& argc, char** argv, const traffic::CommandLine& options) {
  if (const std::string problem = traffic::HeadlessProblem(options); !problem.empty()) {
    std::fprintf(stderr, "Traffic --headless: %s\n", problem.c_str());
    return traffic::ExitCannotStart;
  }
  // The program's one traffic model, made first so that it outlives all that shows it.
  const std::unique_ptr<traffic::TrafficModel> model = traffic::TrafficModel::Create();
  traffic::HeadlessApplication app(argc, argv);
  toolkit::LocalClock clock;
  traffic::StopSignals stops;

  traffic::HeadlessSetup setup;
  setup.ProgramPath = toolkit::ProgramPath();
  setup.Model = model.get();
  setup.Clock = &clock;
  setup.Options = options;
  setup.Errors = &app;
  traffic::HeadlessRun run(setup);
  QObject::connect(&stops, &traffic::StopSignals::stopRequested, &run, [&run] { run.Stop(traffic::ExitDone); });
  QObject::connect(
      &run, &traffic::HeadlessRun::finished, &app, [](int code) { QCoreApplication::exit(code); },
      Qt::QueuedConnection);
  if (const int code = run.Start(); code != traffic::ExitDone) return code;
  return app.exec();
}

int RunWindow(int& argc, char** argv, std::vector<std::string> arguments) {
  const std::unique_ptr<traffic::TrafficModel> model = traffic::TrafficModel::Create();
  // An installed program cannot write beside itself: its files go to the user's folders.
  const std::string programPath = toolkit::ProgramPath();
  const toolkit::AppFolders folders = toolkit::ChooseAppFolders(toolkit::ProgramDir(), "Traffic");
  traffic::TrafficApplication app(argc, argv, traffic::FilesIn(programPath, folders).ErrorLog);
  toolkit::LocalClock clock;

  traffic::MainWindowSetup setup;
  setup.ProgramPath = programPath;
  setup.Folders = folders;
  setup.Model = model.get();
  setup.Clock = &clock;
  setup.Arguments = std::move(arguments);
  setup.Errors = &app;

  traffic::MainWindow window(setup);
  traffic::FirstPaintProbe::WatchIfAsked(window);
  window.show();
  return app.exec();
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> arguments;
  for (int i = 1; i < argc; ++i) arguments.emplace_back(argv[i]);
  const traffic::CommandLine options = traffic::ParseCommandLine(arguments);
  // --help, --version and a bad option are answered before any window, link or file exists.
  if (const auto early = traffic::AnswerBeforeStart(options)) return toolkit::Deliver(*early);
  if (options.Headless) return RunHeadless(argc, argv, options);
  return RunWindow(argc, argv, std::move(arguments));
}
