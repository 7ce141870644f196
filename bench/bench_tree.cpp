// Cost of the device tree per reading with 2000 sensors and a ~50k-node tree, shown
// offscreen and fully expanded. The same readings are applied with a silent view for
// the core's share; the difference is what the tree adds.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QEvent>
#include <QTreeView>
#include <cstdlib>
#include <malloc.h>
#include <memory>

#include "traffic/DeviceTree.h"
#include "traffic/DeviceTreeModel.h"
#include "traffic/NodeTreeView.h"
#include "DeviceTreeView.h"
#include "MakeReading.h"
#include "PaintCounter.h"
#include "traffic/core/TrafficCore.h"
#include "QtBenchMain.h"
#include "toolkit/Clock.h"
#include "traffic/core/SensorKinds.h"

using namespace traffic;

namespace {
constexpr int Entries = 4;      // entry points, each sensor heard by two of them
constexpr int Repeaters = 16;   // repeaters, each sensor relayed by one
constexpr double GapSec = 0.5;  // 2 readings/s keeps the ring far from full

// ShowSensor's figures are kept alive even when no tree takes them.
class TreeView : public DeviceTreeView {
 public:
  using DeviceTreeView::DeviceTreeView;
  void ShowSensor(const SensorShow& show) override {
    DeviceTreeView::ShowSensor(show);
    benchmark::DoNotOptimize(show);
  }
};

Reading ReadingAt(int n) {
  const int sensor = n % MaxSensors;
  // Alternates between two entry points per sensor: after two rounds no node is added.
  const auto entry = static_cast<uint8_t>(1 + (sensor + (n / MaxSensors) % 2) % Entries);
  return MakeReading(0x10000000 + sensor, entry, RepeaterLetters[sensor % Repeaters], static_cast<uint16_t>(n));
}

// Roots open: the entry points, repeaters and sensors listed, each of them collapsed.
enum TreeState { Hidden, ShownCollapsed, ShownExpanded, RootsOpen };

struct Bench {
  explicit Bench(bool withTree, TreeState treeState = ShownExpanded) {
    if (withTree) {
      widget = std::make_unique<NodeTreeView>();
      widget->resize(400, 600);
      tree = std::make_unique<DeviceTree>(widget.get(), *model);
    }
    view = std::make_unique<TreeView>(tree.get(), *model);
    core = std::make_unique<TrafficCore>(*model, *view, clock);
    // Two rounds: every sensor gets two entry points and its repeater.
    for (n = 0; n < 2 * MaxSensors; ++n) Hear();
    if (widget && treeState != Hidden) {
      if (treeState == ShownExpanded) widget->expandAll();
      if (treeState == RootsOpen) widget->expandToDepth(0);
      widget->show();
      QApplication::processEvents();
    }
  }
  void Hear() {
    clock.AdvanceSeconds(GapSec);
    core->ApplyReading(ReadingAt(n));
  }
  int Nodes() const { return CountNodes(tree->Model(), QModelIndex()); }
  static int CountNodes(const QAbstractItemModel& nodes, const QModelIndex& parent) {
    int count = 0;
    for (int row = 0; row < nodes.rowCount(parent); ++row) count += 1 + CountNodes(nodes, nodes.index(row, 0, parent));
    return count;
  }

  std::unique_ptr<TrafficModel> model = TrafficModel::Create();
  std::unique_ptr<NodeTreeView> widget;
  std::unique_ptr<DeviceTree> tree;
  std::unique_ptr<TreeView> view;
  toolkit::ManualClock clock{45000.0};
  std::unique_ptr<TrafficCore> core;
  int n = 0;
};

void ApplyReadings(benchmark::State& state, bool withTree, bool paint) {
  Bench b(withTree, withTree ? static_cast<TreeState>(state.range(0)) : Hidden);
  const uint64_t announcedBefore = withTree ? b.tree->Model().Announcements() : 0;
  PaintCounter paints;
  if (withTree) b.widget->viewport()->installEventFilter(&paints);
  for (auto _ : state) {
    b.Hear();
    ++b.n;
    if (paint) QApplication::processEvents();
  }
  if (withTree) {
    state.counters["nodes"] = b.Nodes();
    state.counters["paints/reading"] = static_cast<double>(paints.Paints) / state.iterations();
    state.counters["ranges/reading"] =
        static_cast<double>(b.tree->Model().Announcements() - announcedBefore) / state.iterations();
  }
}

void BM_ApplySilent(benchmark::State& state) { ApplyReadings(state, false, false); }
void BM_ApplyWithTree(benchmark::State& state) { ApplyReadings(state, true, false); }
// One event-loop turn per reading: the repaint of the visible rows included.
void BM_ApplyWithTreePainted(benchmark::State& state) { ApplyReadings(state, true, true); }

// Argument: 0 tree hidden, 1 shown with its roots collapsed, 2 shown fully expanded,
// 3 shown with its roots open.
BENCHMARK(BM_ApplySilent)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ApplyWithTree)->Unit(benchmark::kMicrosecond)->DenseRange(0, 3);
BENCHMARK(BM_ApplyWithTreePainted)->Unit(benchmark::kMicrosecond)->DenseRange(1, 3);

// One flush under a flood: every sensor's statistics and slots changed since the last,
// announced to the view and the visible rows repainted.
void BM_AnnounceEverySensor(benchmark::State& state) {
  Bench b(true, static_cast<TreeState>(state.range(0)));
  DeviceTreeModel& nodes = b.tree->Model();
  int32_t count = 0;
  for (auto _ : state) {
    ++count;
    for (uint16_t s = 0; s < MaxSensors; ++s) {
      SensorStats stats = b.model->Sensors[s].Stats;
      stats.Count = count;
      nodes.SetSensorStats(s, stats);
      for (uint8_t k = 0; k < b.model->Sensors[s].EntryCount; ++k) nodes.SetSensorEntryStats(s, k, stats);
      for (uint8_t k = 0; k < b.model->Sensors[s].RepeaterCount; ++k) nodes.SetSensorRepeaterStats(s, k, stats);
    }
    nodes.Announce();
    QApplication::processEvents();
  }
  state.counters["nodes"] = b.Nodes();
}
BENCHMARK(BM_AnnounceEverySensor)->Unit(benchmark::kMillisecond)->DenseRange(0, 3);

// A node added under an expanded parent makes the view lay out every expanded row again
// on its next event-loop turn; insertions within one turn share that layout.
void BM_AddNodeExpandedPainted(benchmark::State& state) {
  Bench b(true);
  int i = 0;
  for (auto _ : state) {
    b.tree->AddSensorRepeaterNode(static_cast<uint16_t>(i++ % MaxSensors), 0);
    QApplication::processEvents();
  }
  state.counters["nodes"] = b.Nodes();
}
BENCHMARK(BM_AddNodeExpandedPainted)->Unit(benchmark::kMillisecond);

double HeapMB() {
  const struct mallinfo2 heap = mallinfo2();
  return static_cast<double>(heap.uordblks + heap.hblkhd) / (1024.0 * 1024.0);
}

// Building the whole tree (2000 sensors) and Clear All of it; the heap the built tree
// holds beyond the same readings applied without one.
void BM_BuildAndClear(benchmark::State& state) {
  double treeMB = 0;
  for (auto _ : state) {
    double withoutTree = HeapMB();
    {
      Bench silent(false);
      withoutTree = HeapMB() - withoutTree;
    }
    const double before = HeapMB();
    Bench b(true);
    treeMB = HeapMB() - before - withoutTree;
    b.tree->ClearAll();
    QApplication::processEvents();
  }
  state.counters["tree_heap_MB"] = treeMB;
}
BENCHMARK(BM_BuildAndClear)->Unit(benchmark::kMillisecond)->Iterations(3);
}  // namespace

int main(int argc, char** argv) { return RunQtBenchmarks(argc, argv); }
