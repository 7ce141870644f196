// The main window under load from ReceiverSim over TCP: 2000 sensors, the ring of
// receptions full. Reports the readings per second the window sustains, the worst
// event-loop stall meanwhile (the largest gap between two runs of a 5 ms timer), the
// CPU it used and its resident memory. Offscreen by default; set QT_QPA_PLATFORM=xcb
// (with a display or under xvfb-run) to include real painting.
#include <benchmark/benchmark.h>

#include <QAction>
#include <QApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>
#include <malloc.h>
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

#include "QtBenchMain.h"
#include "toolkit/ErrorLog.h"
#include "traffic/ErrorReporter.h"
#include "traffic/MainWindow.h"
#include "toolkit/Clock.h"

using namespace traffic;

namespace {

constexpr int StallProbeMs = 5;
constexpr int SimSensors = 2000;
constexpr double MeasureSeconds = 10.0;
constexpr int OverflowSensors = 3000;  // a third more than the model has room for
constexpr int OverflowSeconds = 180;
const char* const SimMissing = "ReceiverSim did not start (build it beside this program)";

double CpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

double ResidentMB() {
  std::ifstream status("/proc/self/status");
  std::string key;
  while (status >> key) {
    if (key == "VmRSS:") {
      double kb = 0;
      status >> kb;
      return kb / 1024.0;
    }
    status.ignore(1 << 20, '\n');
  }
  return 0;
}

// Bytes the program holds from the heap: what resident memory holds beyond the libraries.
double HeapMB() {
  const struct mallinfo2 heap = mallinfo2();
  return static_cast<double>(heap.uordblks + heap.hblkhd) / (1024.0 * 1024.0);
}

// Runs the event loop for ms milliseconds, or until done holds.
void Spin(
    int ms, const std::function<bool()>& done = [] { return false; }) {
  QDeadlineTimer deadline(ms);
  while (!deadline.hasExpired() && !done()) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// Errors of the window's commands go to stderr: the run goes on, and they show in its output.
class PrintedErrors : public ErrorReporter {
 public:
  void ReportError(std::exception_ptr error) override {
    std::string className, message;
    toolkit::DescribeError(error, className, message);
    std::fprintf(stderr, "error: %s: %s\n", className.c_str(), message.c_str());
  }
};

// Readings applied since the last call: every applied reading advances the ring head.
class ReadCounter {
 public:
  explicit ReadCounter(const TrafficModel& m) : m_(m), head_(m.ReadHead) {}
  uint64_t Take() {
    const uint32_t head = m_.ReadHead;
    const uint64_t n = (head + MaxReads - head_) % MaxReads;
    head_ = head;
    return n;
  }

 private:
  const TrafficModel& m_;
  uint32_t head_;
};

int CountNodes(const QAbstractItemModel& nodes, const QModelIndex& parent) {
  int n = 0;
  for (int row = 0; row < nodes.rowCount(parent); ++row) n += 1 + CountNodes(nodes, nodes.index(row, 0, parent));
  return n;
}

int TreeNodes(const QWidget& window) {
  const auto* tree = window.findChild<QTreeView*>("deviceTree");
  return tree && tree->model() ? CountNodes(*tree->model(), QModelIndex()) : 0;
}

// Nodes once every sensor was heard through every entry point and repeater of the run:
// per sensor its node, "Statistics" with 4 figures, "Entry" and "Repeat", and a node
// with 4 figures per entry point and repeater; per entry point and repeater a node with
// 4 totals; the three roots.
int ExpectedTreeNodes(int relay) {
  const int entries = relay == 1 ? 4 : 1;
  const int repeaters = relay == 1 ? 8 : 2;
  const int perSensor = 1 + 5 + 2 + 5 * (entries + repeaters);
  return SimSensors * perSensor + 5 * (entries + repeaters) + 3;
}

// Starts ReceiverSim, built beside this program, with args; the port it listens on, read
// from the line it starts with, or none when it did not start.
std::optional<QString> StartReceiverSim(QProcess& sim, const QStringList& args) {
  sim.setProgram(QCoreApplication::applicationDirPath() + "/ReceiverSim");
  sim.setArguments(args);
  sim.start();
  if (!sim.waitForReadyRead(5000)) return std::nullopt;
  return QString::fromLatin1(sim.readLine()).trimmed().section(':', -1);
}

// The main window, shown, over model and linked to the local relay on port; its files
// go into dir.
std::unique_ptr<MainWindow> OpenWindow(const QTemporaryDir& dir, TrafficModel& model, const toolkit::Clock& clock,
                                       ErrorReporter& errors, const QString& port) {
  const MainWindowSetup setup{.ProgramPath = dir.path().toStdString() + "/Traffic",
                              .Model = &model,
                              .Clock = &clock,
                              .Arguments = {"-I" + port.toStdString()},
                              .Errors = &errors,
                              .Folders = {}};
  auto frm = std::make_unique<MainWindow>(setup);
  frm->show();
  return frm;
}

void BM_WindowFromReceiverSim(benchmark::State& state) {
  const int rate = static_cast<int>(state.range(0));  // 0: flood
  // 0: lines without entry point or repeater (the list, tree and per-sensor statistics);
  // 1: 4 entry points and 8 repeaters, every sensor heard through all of them (about
  // 136 000 tree nodes); 2: one entry point and 2 repeaters (about 46 000 nodes).
  const int relay = static_cast<int>(state.range(1));
  // 1: the tree's three roots open, as a technician looks at it (every sensor listed,
  // each collapsed); 0: the tree as it starts, collapsed.
  const bool rootsOpen = state.range(2) != 0;
  const bool relayed = relay != 0;
  const char* repeaters = relay == 0 ? "0" : relay == 1 ? "8" : "2";
  const char* entries = relay == 0 ? "0" : relay == 1 ? "4" : "1";
  QTemporaryDir dir;
  QProcess sim;
  const std::optional<QString> port =
      StartReceiverSim(sim, {"--port", "0", "--sensors", QString::number(SimSensors), "--repeaters", repeaters,
                             "--entries", entries, "--names", "--dups", "5", "--rate", QString::number(rate)});
  if (!port) {
    state.SkipWithError(SimMissing);
    return;
  }

  auto model = TrafficModel::Create();
  toolkit::LocalClock clock;
  PrintedErrors errors;
  auto frm = OpenWindow(dir, *model, clock, errors, *port);
  if (rootsOpen) frm->findChild<QTreeView*>("deviceTree")->expandToDepth(0);

  // Fill the ring first: from then on every reading also overwrites the oldest one.
  QElapsedTimer filling;
  filling.start();
  qint64 lastReport = 0, lastCount = 0;
  Spin(600000, [&] {
    if (filling.elapsed() - lastReport >= 5000) {
      lastReport = filling.elapsed();
      std::fprintf(stderr, "filling: %lld s, %u readings held, %u sensors\n", static_cast<long long>(lastReport / 1000),
                   model->ReadCount, model->SensorCount);
    }
    // Full tables: the ring, the sensors and, when relayed, every sensor's slots (the
    // tree is counted at most once a second).
    if (model->ReadCount < MaxReads || model->SensorCount < SimSensors) return false;
    if (!relayed) return true;
    if (filling.elapsed() - lastCount < 1000) return false;
    lastCount = filling.elapsed();
    return TreeNodes(*frm) >= ExpectedTreeNodes(relay);
  });

  QElapsedTimer sinceProbe;
  qint64 worstStallMs = 0;
  uint64_t readings = 0;
  ReadCounter counter(*model);
  QTimer probe;
  probe.setInterval(StallProbeMs);
  // CPU this process used during the worst stall: near the stall itself means the
  // window was busy; far below it means the machine did not run us.
  double worstStallCpuMs = 0, lastCpu = CpuSeconds();
  QObject::connect(&probe, &QTimer::timeout, [&] {
    const qint64 stall = sinceProbe.restart() - StallProbeMs;
    const double cpu = CpuSeconds();
    if (stall > worstStallMs) {
      worstStallMs = stall;
      worstStallCpuMs = (cpu - lastCpu) * 1000.0;
    }
    lastCpu = cpu;
    readings += counter.Take();  // often enough that the ring head never laps
  });

  for (auto _ : state) {
    counter.Take();
    const double cpu0 = CpuSeconds();
    QElapsedTimer wall;
    wall.start();
    sinceProbe.start();
    lastCpu = CpuSeconds();
    probe.start();
    Spin(static_cast<int>(MeasureSeconds * 1000));
    probe.stop();
    const double seconds = wall.elapsed() / 1000.0;
    state.SetIterationTime(seconds);
    readings += counter.Take();
    state.counters["readings_per_s"] = static_cast<double>(readings) / seconds;
    state.counters["worst_stall_ms"] = static_cast<double>(worstStallMs);
    state.counters["worst_stall_cpu_ms"] = worstStallCpuMs;
    state.counters["cpu_percent"] = 100.0 * (CpuSeconds() - cpu0) / seconds;
    state.counters["rss_MB"] = ResidentMB();
    state.counters["heap_MB"] = HeapMB();
    // What the window costs per reading, whatever share of the machine it was given.
    state.counters["cpu_us_per_reading"] = 1e6 * (CpuSeconds() - cpu0) / static_cast<double>(readings);
    state.counters["sensors"] = model->SensorCount;
    state.counters["held"] = model->ReadCount;
    state.counters["tree_nodes"] = TreeNodes(*frm);
  }
  frm->close();
  frm.reset();
  sim.kill();
  sim.waitForFinished();
}

// A site with more sensors than the model holds: every reading of the sensors beyond
// its room finds none and says so in the log pane. Floods ReceiverSim's 3000 sensors
// for a few minutes (with the pane shown when the second argument is 1) and reports the
// resident memory at the start and at the end, which must stay flat.
void BM_WindowSensorOverflow(benchmark::State& state) {
  const int seconds = static_cast<int>(state.range(0));
  const bool paneShown = state.range(1) != 0;
  QTemporaryDir dir;
  QProcess sim;
  const std::optional<QString> port =
      StartReceiverSim(sim, {"--port", "0", "--sensors", QString::number(OverflowSensors), "--repeaters", "0",
                             "--entries", "0", "--names", "--rate", "0"});
  if (!port) {
    state.SkipWithError(SimMissing);
    return;
  }

  auto model = TrafficModel::Create();
  toolkit::LocalClock clock;
  PrintedErrors errors;
  auto frm = OpenWindow(dir, *model, clock, errors, *port);
  if (paneShown) frm->findChild<QAction*>("logPaneAction")->trigger();
  Spin(2000);
  const double startMB = ResidentMB();

  for (auto _ : state) {
    ReadCounter counter(*model);
    uint64_t readings = 0;
    QTimer count;
    QObject::connect(&count, &QTimer::timeout, [&] { readings += counter.Take(); });
    count.start(5);
    QElapsedTimer wall;
    wall.start();
    Spin(seconds * 1000);
    count.stop();
    readings += counter.Take();
    state.SetIterationTime(wall.elapsed() / 1000.0);
    state.counters["readings_per_s"] = static_cast<double>(readings) / (wall.elapsed() / 1000.0);
    state.counters["rss_start_MB"] = startMB;
    state.counters["rss_MB"] = ResidentMB();
    state.counters["sensors"] = model->SensorCount;
  }
  frm->close();
  frm.reset();
  sim.kill();
  sim.waitForFinished();
}

BENCHMARK(BM_WindowSensorOverflow)
    ->Args({OverflowSeconds, 0})
    ->Args({OverflowSeconds, 1})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

// Rate 0 = flood (as fast as the window reads); 2000 lines/s = a busy network.
BENCHMARK(BM_WindowFromReceiverSim)
    ->Args({0, 0, 0})
    ->Args({2000, 0, 0})
    ->Args({0, 1, 0})
    ->Args({0, 2, 0})
    ->Args({0, 2, 1})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv) { return RunQtBenchmarks(argc, argv); }
