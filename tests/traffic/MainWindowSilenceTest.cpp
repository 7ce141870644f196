// The silence alarm in the window: the silent row's colour and icon, the count in the
// status bar, one log line each way, and the live Silent Sensors window.
#include <QColor>
#include <QIcon>

#include "MainWindowFixture.h"
#include "traffic/SensorListModel.h"

using namespace traffic;
using namespace windowtest;

namespace {

class MainWindowSilence : public MainWindowFixture {
 protected:
  // Tank at 0, 60 and 120 s (silent after 180 s more); Pump every 30 s from 0 to
  // 120 s (silent after 120 s more). The clock then stands at 120 s.
  void HearBoth() {
    for (int t = 0; t <= 120; t += 30) {
      if (t % 60 == 0) Feed(MakeLine(0x10, 1, ",1,Hall,Tank", static_cast<uint8_t>(t)));
      Feed(MakeLine(0x10, 2, ",1,Hall,Pump", static_cast<uint8_t>(t)));
      if (t < 120) clock.AdvanceSeconds(30);
    }
  }
  void TickAt(double secondsAfterLast) {
    clock.AdvanceSeconds(secondsAfterLast);
    Timer("expiryTimer").timeout({});
  }
  QAbstractItemModel& Shown() const { return *List().model(); }
  // Row of the list showing caption.
  int RowOf(const QString& caption) {
    const QStringList captions = Column(0);
    return static_cast<int>(captions.indexOf(caption));
  }
  bool MarkedSilent(const QString& caption) {
    const int row = RowOf(caption);
    const QVariant background = Shown().index(row, 0).data(Qt::BackgroundRole);
    const bool icon = !Shown().index(row, ColumnIndex(SensorColumn::Age)).data(Qt::DecorationRole).isNull();
    EXPECT_EQ(background.isValid(), icon) << caption.toStdString();
    return background.isValid() && background.value<QColor>() == SilentRowColor() && icon;
  }
  QLabel& SilentStatus() const { return Part<QLabel>("silentStatus"); }
  QStringList SilenceLogLines() {
    QStringList lines;
    for (const QString& line : LogLines())
      if (line.contains(" Silent: ") || line.contains(" Heard again: ")) lines << line.mid(9);
    return lines;
  }
};

TEST_F(MainWindowSilence, ASilentSensorIsMarkedCountedAndLoggedOnceEachWay) {
  Start();
  ShowWindow();
  HearBoth();
  TickAt(100);
  Feed(MakeLine(0x10, 2, ",1,Hall,Pump", 1));  // Pump heard on
  TickAt(80);                                  // Tank 180 s: not yet
  EXPECT_FALSE(MarkedSilent("Tank"));
  EXPECT_TRUE(SilentStatus().isHidden());
  Feed(MakeLine(0x10, 2, ",1,Hall,Pump", 2));
  TickAt(1);
  EXPECT_TRUE(MarkedSilent("Tank"));
  EXPECT_FALSE(MarkedSilent("Pump"));
  EXPECT_FALSE(SilentStatus().isHidden());
  EXPECT_EQ(SilentStatus().text(), "1 silent");
  for (int i = 0; i < 3; ++i) TickAt(1);
  EXPECT_EQ(SilenceLogLines(), (QStringList{"Silent: Tank (0000000000000001) not heard for 181 s, average gap 60 s"}));

  clock.AdvanceSeconds(10);
  Feed(MakeLine(0x10, 1, ",1,Hall,Tank", 7));
  EXPECT_FALSE(MarkedSilent("Tank"));
  EXPECT_TRUE(SilentStatus().isHidden());
  EXPECT_EQ(SilenceLogLines(), (QStringList{"Heard again: Tank (0000000000000001) after 194 s",
                                            "Silent: Tank (0000000000000001) not heard for 181 s, average gap 60 s"}));
  // The rows still sort by their values alone.
  EXPECT_EQ(Column(0), (QStringList{"Pump", "Tank"}));
}

TEST_F(MainWindowSilence, SilentSensorsWindowListsThemLiveAndClearAllEmptiesIt) {
  Start();
  ShowWindow();
  HearBoth();
  Action("silentSensorsAction").trigger();
  auto& window = Part<QDialog>("silentSensorsWindow");
  EXPECT_TRUE(window.isVisible());
  auto& list = Part<QTreeView>("silentSensorList");
  QAbstractItemModel& rows = *list.model();
  testers.push_back(
      std::make_unique<QAbstractItemModelTester>(&rows, QAbstractItemModelTester::FailureReportingMode::Fatal));
  EXPECT_EQ(rows.rowCount(), 0);
  EXPECT_TRUE(Part<QLabel>("silentSummary").text().startsWith("No sensor is silent."));

  TickAt(200);  // both silent: Tank after 180 s, Pump (gap 30) after 120 s
  ASSERT_EQ(rows.rowCount(), 2);
  // Longest overdue first: Pump 80 s, Tank 20 s.
  auto cell = [&](int row, int column) { return rows.index(row, column).data().toString(); };
  EXPECT_EQ(cell(0, 0), "0000000000000002");
  EXPECT_EQ(cell(0, 1), "Pump");
  EXPECT_EQ(cell(0, 2), "10:02:00");
  EXPECT_EQ(cell(0, 3), "30.00");
  EXPECT_EQ(cell(0, 4), "1 min 20 s");
  EXPECT_EQ(cell(1, 1), "Tank");
  EXPECT_EQ(cell(1, 4), "20 s");
  EXPECT_EQ(SilentStatus().text(), "2 silent");

  list.selectionModel()->select(rows.index(1, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  TickAt(60);  // live: the overdue times grow, the selection stays
  EXPECT_EQ(cell(0, 4), "2 min 20 s");
  EXPECT_EQ(cell(1, 4), "1 min 20 s");
  EXPECT_TRUE(list.selectionModel()->isRowSelected(1, {}));

  list.sortByColumn(1, Qt::AscendingOrder);  // by name
  EXPECT_EQ(cell(0, 1), "Pump");
  list.sortByColumn(1, Qt::DescendingOrder);
  EXPECT_EQ(cell(0, 1), "Tank");

  Feed(MakeLine(0x10, 2, ",1,Hall,Pump", 9));  // Pump heard again: its row goes
  ASSERT_EQ(rows.rowCount(), 1);
  EXPECT_EQ(cell(0, 1), "Tank");

  // A double-click on a row selects the sensor in the list.
  list.doubleClicked(rows.index(0, 0));
  EXPECT_EQ(Sorting().SensorAt(List().currentIndex().row()), 0);

  Action("clearAllAction").trigger();
  EXPECT_EQ(rows.rowCount(), 0);
  EXPECT_TRUE(SilentStatus().isHidden());
}

}  // namespace
