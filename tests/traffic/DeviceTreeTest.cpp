// The device tree after scripted readings, expiry and Clear All, compared as a dump.
#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QEvent>
#include <QSignalSpy>
#include <memory>
#include <map>
#include <random>
#include <set>

#include "traffic/DeviceTree.h"
#include "traffic/DeviceTreeBatch.h"
#include "traffic/DeviceTreeModel.h"
#include "traffic/NodeTreeView.h"
#include "DeviceTreeView.h"
#include "MakeReading.h"
#include "PaintCounter.h"
#include "TreeCaptions.h"
#include "traffic/core/TrafficCore.h"
#include "toolkit/Clock.h"
#include "toolkit/DateTime.h"

using namespace traffic;

namespace {
// A fixed start time makes the expected captions, such as 03/05 14:00:32, independent of when the
// test runs.
const toolkit::DateTime Start = toolkit::EncodeDateTime(2024, 3, 5, 14, 0, 0);

// Writes one caption per line in tree order. The two-space indent per level comes from
// TreeCaptions.
std::string Dump(const DeviceTree& tree) {
  std::string out;
  for (const QString& caption : TreeCaptions(tree.Model())) out += caption.toStdString() + "\n";
  return out;
}

using Mode = QAbstractItemModelTester::FailureReportingMode;

class DeviceTreeTest : public ::testing::Test {
 protected:
  // Members are built in declaration order: the widget exists before devTree attaches to it, and
  // the tester watches the model before any reading arrives. The core gets the view and clock last
  // and is destroyed first.
  DeviceTreeTest()
      : model(TrafficModel::Create()),
        devTree(&widget, *model),
        tester(&devTree.Model(), Mode::Fatal),
        view(&devTree, *model),
        clock(Start),
        core(*model, view, clock) {
    // The same packet heard again within 5 s counts as a duplicate.
    core.DuplicateTimeSec = 5;
  }

  void Hear(int64_t serNo, uint8_t entry, const char* entryName, char letter, uint16_t crc, const char* name = "") {
    // Every reading gets kind 10. ApplyReading updates the model and reports the changes through
    // the view to the tree.
    Reading r = MakeReading(serNo, entry, letter, crc, entryName, name);
    r.Kind = 10;
    core.ApplyReading(r);
  }

  NodeTreeView widget;
  std::unique_ptr<TrafficModel> model;
  DeviceTree devTree;
  QAbstractItemModelTester tester;  // every insertion, removal and index checked as it happens
  DeviceTreeView view;
  toolkit::ManualClock clock;
  TrafficCore core;
};

// This is the dump of a tree with no readings, or one just after Clear All.
const char* const Roots = "Entry Points\nRepeaters\nSensors\n";
}  // namespace

TEST_F(DeviceTreeTest, StartsWithTheThreeRoots) { EXPECT_EQ(Dump(devTree), Roots); }

TEST_F(DeviceTreeTest, ReadingsBuildNodesAndCaptions) {
  Hear(0x100, 3, "Hall", 'a', 1, "Tank");
  clock.AdvanceSeconds(30);
  Hear(0x100, 3, "Hall", 0, 2);  // no repeater
  clock.AdvanceSeconds(2);
  Hear(0x100, 3, "Hall", 0, 2);  // same packet 2 s later: a duplicate
  clock.AdvanceSeconds(10);
  Hear(0x200, 7, "Lobby", 'b', 3);
  clock.AdvanceSeconds(5);
  Hear(0x100, 7, "Lobby", 'a', 4);  // second entry point of the sensor: second child
  // Readings arrive at 0, 30, 32 (duplicate), 42 and 47 s. Tank's gaps are 30 s (0 to 30) and 15 s
  // (32 to 47), and the 2 s to the duplicate counts as neither. Hall's only gap is 30. Repeater a
  // hears Tank at 0 and 47, a gap of 47. The unnamed sensor is captioned by its serial number in
  // 16 hex digits.
  EXPECT_EQ(Dump(devTree),
            "Entry Points\n"
            "  Hall\n"
            "    Last Activitiy: 03/05 14:00:32\n"
            "    Last 5 min. Count: 3\n"
            "    Last 10 min. Count: 3\n"
            "    Total Count: 3\n"
            "  Lobby\n"
            "    Last Activitiy: 03/05 14:00:47\n"
            "    Last 5 min. Count: 2\n"
            "    Last 10 min. Count: 2\n"
            "    Total Count: 2\n"
            "Repeaters\n"
            "  a\n"
            "    Last Activitiy: 03/05 14:00:47\n"
            "    Last 5 min. Count: 2\n"
            "    Last 10 min. Count: 2\n"
            "    Total Count: 2\n"
            "  b\n"
            "    Last Activitiy: 03/05 14:00:42\n"
            "    Last 5 min. Count: 1\n"
            "    Last 10 min. Count: 1\n"
            "    Total Count: 1\n"
            "Sensors\n"
            "  Tank\n"
            "    Statistics\n"
            "      Count: 4\n"
            "      Duplicates: 1\n"
            "      Max Gap: 30\n"
            "      Min Gap: 15\n"
            "    Entry\n"
            "      Hall\n"
            "        Count: 3\n"
            "        Duplicates: 1\n"
            "        Max Gap: 30\n"
            "        Min Gap: 30\n"
            "      Lobby\n"
            "        Count: 1\n"
            "        Duplicates: 0\n"
            "        Max Gap: (undefined)\n"
            "        Min Gap: (undefined)\n"
            "    Repeat\n"
            "      a\n"
            "        Count: 2\n"
            "        Duplicates: 0\n"
            "        Max Gap: 47\n"
            "        Min Gap: 47\n"
            "  0000000000000200\n"
            "    Statistics\n"
            "      Count: 1\n"
            "      Duplicates: 0\n"
            "      Max Gap: (undefined)\n"
            "      Min Gap: (undefined)\n"
            "    Entry\n"
            "      Lobby\n"
            "        Count: 1\n"
            "        Duplicates: 0\n"
            "        Max Gap: (undefined)\n"
            "        Min Gap: (undefined)\n"
            "    Repeat\n"
            "      b\n"
            "        Count: 1\n"
            "        Duplicates: 0\n"
            "        Max Gap: (undefined)\n"
            "        Min Gap: (undefined)\n");
}

TEST_F(DeviceTreeTest, ExpiryLeavesTotalsAndClearAllLeavesTheRoots) {
  Hear(0x100, 3, "Hall", 'a', 1, "Tank");
  clock.AdvanceSeconds(ExpiryAgeSec + 1);
  // The window counts and the sensor's Count drop to zero, while Total Count keeps 1.
  core.ExpiryTick();
  std::string dump = Dump(devTree);
  EXPECT_NE(dump.find("  Hall\n"
                      "    Last Activitiy: (none)\n"
                      "    Last 5 min. Count: 0\n"
                      "    Last 10 min. Count: 0\n"
                      "    Total Count: 1\n"),
            std::string::npos)
      << dump;
  EXPECT_NE(dump.find("  Tank\n"
                      "    Statistics\n"
                      "      Count: 0\n"),
            std::string::npos)
      << dump;

  // The sensor root is expanded before clearing so the test can check it stays expanded.
  widget.expand(devTree.SensorRoot());
  // Both the core and the tree are cleared: the tables and the nodes shown for them.
  core.ClearAll();
  devTree.ClearAll();
  EXPECT_EQ(Dump(devTree), Roots);
  EXPECT_TRUE(widget.isExpanded(devTree.SensorRoot()));  // the roots stay as they were
  // Nodes of the cleared tables are forgotten: the first new sensor takes index 0 again.
  Hear(0x300, 9, "Yard", 0, 5);
  dump = Dump(devTree);
  // The new time 14:30:01 is Start plus ExpiryAgeSec + 1 seconds.
  EXPECT_EQ(dump.substr(0, dump.find("Repeaters")),
            "Entry Points\n  Yard\n    Last Activitiy: 03/05 14:30:01\n"
            "    Last 5 min. Count: 1\n    Last 10 min. Count: 1\n    Total Count: 1\n");
  EXPECT_NE(dump.find("Sensors\n  0000000000000300\n    Statistics\n      Count: 1\n"), std::string::npos);
}

TEST_F(DeviceTreeTest, SensorCaptionKeepsTheTextItWasAddedWith) {
  Hear(0x100, 3, "Hall", 'a', 1);  // unnamed at first
  clock.AdvanceSeconds(20);
  Hear(0x100, 3, "Hall", 'a', 2, "Tank");
  // The sensor's caption is not changed when the name arrives later.
  EXPECT_EQ(devTree.SensorNode(0).data().toString(), "0000000000000100");
}

TEST_F(DeviceTreeTest, OnlyChangedFiguresAreAnnouncedAsOneRange) {
  Hear(0x100, 3, "Hall", 'a', 1);
  QSignalSpy changed(&devTree.Model(), &QAbstractItemModel::dataChanged);
  // Changes to RunningAverage and LastTime, which no caption shows, announce nothing. Changing
  // Count and Duplicates announces exactly one range, rows 0 to 3 under Statistics.
  SensorStats s = model->Sensors[0].Stats;
  devTree.ShowSensorStats(0, s);
  s.RunningAverage = 12;  // figures no caption shows
  s.LastTime += 1;
  devTree.ShowSensorStats(0, s);
  EXPECT_EQ(changed.count(), 0);
  s.Count = 5;
  s.Duplicates = 4;
  devTree.ShowSensorStats(0, s);
  ASSERT_EQ(changed.count(), 1);
  const QModelIndex statistics = devTree.Model().index(0, 0, devTree.SensorNode(0));
  EXPECT_EQ(changed[0][0].value<QModelIndex>(), devTree.Model().index(0, 0, statistics));
  EXPECT_EQ(changed[0][1].value<QModelIndex>(), devTree.Model().index(3, 0, statistics));
  // index 255 and unknown slots show nothing and do not crash
  devTree.ShowEntryNode(255, NodeTotals{});
  devTree.ShowSensorRepeaterStats(0, 5, s);
  devTree.ShowSensorEntryStats(1999, 0, s);
  EXPECT_EQ(changed.count(), 1);
}

TEST_F(DeviceTreeTest, ChangedVisibleCaptionIsRepainted) {
  Hear(0x100, 3, "Hall", 'a', 1);
  widget.expandAll();
  widget.resize(300, 600);  // every row on screen
  widget.show();
  QApplication::processEvents();
  // PaintCounter, installed on the viewport, counts paint events after the change.
  PaintCounter counter;
  widget.viewport()->installEventFilter(&counter);
  SensorStats s = model->Sensors[0].Stats;
  s.Count = 7;
  devTree.ShowSensorStats(0, s);
  QApplication::processEvents();
  EXPECT_GT(counter.Paints, 0);
  const QModelIndex statistics = devTree.Model().index(0, 0, devTree.SensorNode(0));
  EXPECT_EQ(devTree.Model().index(0, 0, statistics).data().toString(), "Count: 7");
}

TEST_F(DeviceTreeTest, SelectSensorSelectsOnlyItAndExpandsAllBelow) {
  Hear(0x100, 3, "Hall", 'a', 1);
  Hear(0x200, 3, "Hall", 'a', 2);
  // Selecting sensor 1 after sensor 0 must leave sensor 1 alone selected and current.
  devTree.SelectSensor(0);
  devTree.SelectSensor(1);
  const QModelIndex node = devTree.SensorNode(1);
  EXPECT_EQ(widget.selectionModel()->selectedIndexes(), QModelIndexList{node});
  EXPECT_EQ(widget.currentIndex(), node);
  EXPECT_TRUE(widget.isExpanded(devTree.SensorRoot()));
  const QAbstractItemModel& nodes = devTree.Model();
  // Walks every node below the selected sensor and requires each node with children to be
  // expanded.
  std::function<void(const QModelIndex&)> expanded = [&](const QModelIndex& index) {
    if (nodes.rowCount(index) > 0) {
      EXPECT_TRUE(widget.isExpanded(index)) << index.data().toString().toStdString();
    }
    for (int i = 0; i < nodes.rowCount(index); ++i) expanded(nodes.index(i, 0, index));
  };
  expanded(node);
}

namespace {
// Writes the tree at once and, through a batch, a second tree at its flushes.
class TwoTreesView : public DeviceTreeView {
 public:
  // Each Add call goes to both trees at once, so they share one structure. ShowSensor reaches only
  // the direct tree plus batch_.Note, so the batched tree's figures change only when the batch
  // flushes.
  TwoTreesView(DeviceTree* direct, DeviceTree* batched, DeviceTreeBatch& batch, const TrafficModel& model)
      : DeviceTreeView(direct, model), batched_(batched, model), batch_(batch) {}
  void AddEntryNode(uint8_t e) override {
    DeviceTreeView::AddEntryNode(e);
    batched_.AddEntryNode(e);
  }
  void AddRepeaterNode(uint8_t r) override {
    DeviceTreeView::AddRepeaterNode(r);
    batched_.AddRepeaterNode(r);
  }
  void AddSensorRow(uint16_t s) override {
    DeviceTreeView::AddSensorRow(s);
    batched_.AddSensorRow(s);
  }
  void AddSensorEntryNode(uint16_t s, uint8_t e) override {
    DeviceTreeView::AddSensorEntryNode(s, e);
    batched_.AddSensorEntryNode(s, e);
  }
  void AddSensorRepeaterNode(uint16_t s, uint8_t r) override {
    DeviceTreeView::AddSensorRepeaterNode(s, r);
    batched_.AddSensorRepeaterNode(s, r);
  }
  void ShowSensor(const SensorShow& show) override {
    DeviceTreeView::ShowSensor(show);
    batch_.Note(show);
  }

 private:
  DeviceTreeView batched_;  // adds nodes at once, like the presenter
  DeviceTreeBatch& batch_;
};

// Captions by path of rows ("2/0/1/3"): nodes are only appended or all removed, so a
// path names the same node until Clear All.
using CaptionsByPath = std::map<std::string, QString>;

std::string PathOf(const QModelIndex& index) {
  // The path starts with "/" and lists the row at each level, for example "/2/0" for the first
  // child of the third root.
  return index.isValid() ? PathOf(index.parent()) + "/" + std::to_string(index.row()) : "";
}

void Collect(const QAbstractItemModel& nodes, const QModelIndex& parent, CaptionsByPath& out) {
  // Depth-first, recording every node's caption under its path.
  for (int row = 0; row < nodes.rowCount(parent); ++row) {
    const QModelIndex node = nodes.index(row, 0, parent);
    out[PathOf(node)] = node.data().toString();
    Collect(nodes, node, out);
  }
}
}  // namespace

// Figures announced once per flush end up as if every reading had been shown at once,
// and every caption that changed since the last flush lies in a range announced to the
// view: random readings through entry points and repeaters, ring overwrite, expiry,
// ageing and Clear All (which drops what is pending), with flushes at random points.
TEST(DeviceTreeBatchTest, AFlushShowsAndAnnouncesWhatShowingEveryReadingShows) {
  auto model = TrafficModel::Create();
  NodeTreeView directWidget, batchedWidget;
  DeviceTree direct(&directWidget, *model), batched(&batchedWidget, *model);
  DeviceTreeBatch batch(batched);
  TwoTreesView view(&direct, &batched, batch, *model);
  toolkit::ManualClock clock(Start);
  TrafficCore core(*model, view, clock);
  core.DuplicateTimeSec = 3;

  std::set<std::string> announced;
  QObject::connect(&batched.Model(), &QAbstractItemModel::dataChanged,
                   [&](const QModelIndex& top, const QModelIndex& bottom) {
                     for (int row = top.row(); row <= bottom.row(); ++row)
                       announced.insert(PathOf(top.siblingAtRow(row)));
                   });
  CaptionsByPath lastFlush;
  // Flushes, compares the full dumps, then requires every caption that existed at the last flush
  // and has changed to lie in an announced row. New paths are not checked.
  const auto flushAndCheck = [&](int i) {
    batch.Flush();
    ASSERT_EQ(Dump(batched), Dump(direct)) << "after reading " << i;
    CaptionsByPath now;
    Collect(batched.Model(), QModelIndex(), now);
    for (const auto& [path, caption] : now) {
      const auto before = lastFlush.find(path);
      if (before != lastFlush.end() && before->second != caption) {
        // ASSERT leaves only this lambda, so the caller checks HasFatalFailure.
        ASSERT_TRUE(announced.count(path)) << path << " " << caption.toStdString() << " after reading " << i;
      }
    }
    lastFlush = std::move(now);
    announced.clear();
  };

  std::mt19937 rng(7);
  int flushes = 0;
  for (int i = 0; i < 6000; ++i) {
    // Steps of 0 to 1.75 s against a 3 s duplicate window. With 40 serials and CRC 0 or 1, repeats
    // and duplicates are frequent.
    clock.AdvanceSeconds((rng() % 8) * 0.25);
    const auto entry = static_cast<uint8_t>(1 + rng() % 3);
    // Index 2 is the NUL, meaning no repeater.
    const char letter = "ab\0"[rng() % 3];
    core.ApplyReading(MakeReading(100 + rng() % 40, entry, letter, static_cast<uint16_t>(rng() % 2)));
    // Every 500 readings, 1200 s pass and the expiry tick drops what is now too old.
    if (i % 500 == 499) {
      clock.AdvanceSeconds(1200);  // part of what is held expires
      core.ExpiryTick();
    }
    // Clear All also drops pending batch figures. lastFlush is emptied because paths are reused by
    // new nodes.
    if (i == 4000) {
      core.ClearAll();
      batch.Clear();
      direct.ClearAll();
      batched.ClearAll();
      lastFlush.clear();  // every node from here on is new
    }
    // About one reading in 50 triggers a flush at a random point.
    if (rng() % 50 == 0) {
      flushAndCheck(i);
      if (HasFatalFailure()) return;
      ++flushes;
    }
  }
  // The final flush must leave nothing pending. More than 50 flushes shows that the check ran many
  // times.
  flushAndCheck(6000);
  EXPECT_FALSE(batch.HasPending());
  EXPECT_GT(flushes, 50);
}
