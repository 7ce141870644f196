// The sensor list's model and its sort proxy: rows stand in the list's order after
// every coalesced flush.
#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <random>
#include <vector>

#include "toolkit/DateTime.h"
#include "traffic/SensorListModel.h"
#include "traffic/SensorSortProxy.h"

using namespace traffic;

// After every flush the list stands exactly in the comparison's order, whether a few
// rows changed (placed one by one) or hundreds (re-sorted at once), and also when only
// the tie-breaking key changed.
TEST(SensorListOrder, EveryFlushLeavesTheComparisonsOrder) {
  SensorListModel list;
  SensorSortProxy proxy(&list);
  using Mode = QAbstractItemModelTester::FailureReportingMode;
  QAbstractItemModelTester sourceTester(&list, Mode::Fatal);
  QAbstractItemModelTester proxyTester(&proxy, Mode::Fatal);
  std::mt19937 random(7);
  auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  const char* captions[] = {"a", "B", "b", "c", "_"};  // many ties on the sort column
  auto randomize = [&](SensorRow& row, bool tieBreakerOnly) {
    row.RunningAverage = static_cast<float>(pick(8)) / 4;
    row.Count = pick(6);
    if (tieBreakerOnly) return;
    row.Caption = captions[pick(5)];
    row.Kind = captions[pick(5)];
    row.Duplicates = pick(3);
    row.LastTime = pick(4) == 0 ? toolkit::NeverTime : 46000 + pick(5);
  };
  constexpr int Rows = 300;
  for (int r = 0; r < Rows; ++r) {
    SensorRow row;
    row.Sensor = static_cast<uint16_t>(r);
    randomize(row, false);
    list.AddRow(row);
  }
  auto inOrder = [&] {
    for (int r = 0; r + 1 < proxy.rowCount(); ++r) {
      const SensorRow& a = list.ShownRow(proxy.mapToSource(proxy.index(r, 0)).row());
      const SensorRow& b = list.ShownRow(proxy.mapToSource(proxy.index(r + 1, 0)).row());
      if (CompareSensorRows(a, b, proxy.Sorting()) > 0) return false;
    }
    return true;
  };
  const int changedRows[] = {1, 3, SensorListModel::BulkFlushRows, SensorListModel::BulkFlushRows + 1, Rows};
  for (int round = 0; round < 60; ++round) {
    if (round % 6 == 5) proxy.ColumnClick(static_cast<SensorColumn>(pick(SensorColumnCount)));
    const bool tieBreakerOnly = round % 2 == 0;
    const int changes = changedRows[round % 5];
    for (int i = 0; i < changes; ++i) {
      const int r = pick(Rows);
      SensorRow row = list.LatestRow(r);
      randomize(row, tieBreakerOnly);
      list.SetRow(r, row);
    }
    list.Flush();
    ASSERT_TRUE(inOrder()) << "round " << round << ", " << changes << " rows changed";
  }
}

// Ageing rewrites Run Avg in place unless the list is sorted by it; the next reading then
// re-sorts the whole list, aged values included.
TEST(SensorListOrder, AgeingMovesRowsOnlyWhenSortedByRunAvg) {
  SensorListModel list;
  SensorSortProxy proxy(&list);
  std::mt19937 random(11);
  constexpr int Rows = 60;
  for (int r = 0; r < Rows; ++r) {
    SensorRow row;
    row.Sensor = static_cast<uint16_t>(r);
    row.Caption = r % 2 ? "Tank" : "Pump";  // ties on the sort column, broken by Run Avg
    row.RunningAverage = static_cast<float>(random() % 50);
    list.AddRow(row);
  }
  const auto order = [&] {
    std::vector<int> rows;
    for (int r = 0; r < proxy.rowCount(); ++r) rows.push_back(proxy.mapToSource(proxy.index(r, 0)).row());
    return rows;
  };
  const auto inOrder = [&] {
    const std::vector<int> rows = order();
    for (std::size_t r = 0; r + 1 < rows.size(); ++r) {
      if (CompareSensorRows(list.ShownRow(rows[r]), list.ShownRow(rows[r + 1]), proxy.Sorting()) > 0) return false;
    }
    return true;
  };
  const auto ageAll = [&] {
    for (int r = 0; r < Rows; ++r) {
      SensorRow row = list.LatestRow(r);
      row.RunningAverage = static_cast<float>(random() % 50);
      list.AgeRow(r, row);
    }
    list.Flush();
  };

  for (int changed : {1, Rows}) {
    const std::vector<int> before = order();
    ageAll();
    EXPECT_EQ(order(), before) << "sorted by Sensor";
    for (int i = 0; i < changed; ++i) list.SetRow(i, list.LatestRow(i));  // readings
    list.Flush();
    EXPECT_TRUE(inOrder()) << changed << " rows read after ageing";
  }

  proxy.ColumnClick(SensorColumn::RunningAverage);
  ageAll();
  EXPECT_TRUE(inOrder()) << "sorted by Run Avg";
}
