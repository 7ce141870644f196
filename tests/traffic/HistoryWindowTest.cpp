// The sensor history window against readings applied through the core.
#include <gtest/gtest.h>

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QScatterSeries>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <memory>

#include "MakeReading.h"
#include "traffic/core/TrafficCore.h"
#include "SilentTrafficView.h"
#include "traffic/HistoryWindow.h"
#include "toolkit/Clock.h"
#include "toolkit/DateTime.h"

using namespace traffic;

namespace {
// The manual clock starts here, so the row times below read "03/05 14:00:…" plus the seconds the
// tests advance.
const toolkit::DateTime Start = toolkit::EncodeDateTime(2024, 3, 5, 14, 0, 0);

// Members are built in declaration order, so the model, view and clock exist before the core that
// takes them. The form is fed only through ShowHistory, never by the core.
class HistoryWindowTest : public ::testing::Test {
 protected:
  HistoryWindowTest() : model(TrafficModel::Create()), clock(Start), core(*model, view, clock) {
    // Repeats of the same packet within 5 s count as duplicates; the duplicate plot test repeats
    // one after 2 s.
    core.DuplicateTimeSec = 5;
  }

  // The reading goes through core.ApplyReading, so the sensor record and its chain grow as in live
  // use, stamped at the clock's current time. Kind overrides the sensor type.
  void Hear(int64_t serNo, uint8_t kind, uint8_t entry, const char* entryName, char letter, uint16_t crc,
            const char* name = "") {
    Reading r = MakeReading(serNo, entry, letter, crc, entryName, name);
    r.Kind = kind;
    r.Packet[4] = 0x01;  // locator 16 + 10 = 26: '!'
    r.Packet[5] = 0xA0;
    core.ApplyReading(r);
  }

  // Returns null for an unknown serial number, and FindSensor's index is turned into a pointer
  // into the model's Sensors.
  const SensorRecord* Sensor(int64_t serNo) const {
    const std::optional<uint16_t> i = model->FindSensor(serNo);
    return i ? &model->Sensors[*i] : nullptr;
  }

  // The findChild result is dereferenced unchecked, so every child name used by the tests must
  // exist in the form.
  template <typename T>
  T& Part(const char* name) const {
    return *form.findChild<T*>(name);
  }
  QTreeWidget& Receptions() const { return Part<QTreeWidget>("receptions"); }
  QString Text(const char* name) const { return Part<QLineEdit>(name).text(); }
  QLabel& Locator() const { return Part<QLabel>("locator"); }

  std::vector<QStringList> Rows() const {
    std::vector<QStringList> rows;
    for (int i = 0; i < Receptions().topLevelItemCount(); ++i) {
      const QTreeWidgetItem* it = Receptions().topLevelItem(i);
      rows.push_back({it->text(0), it->text(1), it->text(2), it->text(3)});
    }
    return rows;
  }

  std::unique_ptr<TrafficModel> model;
  SilentTrafficView view;
  toolkit::ManualClock clock;
  TrafficCore core;
  HistoryWindow form;
};
}  // namespace

// Sorting stays off so the rows keep the order ShowHistory fills them in, newest first.
TEST_F(HistoryWindowTest, LayoutOfTheList) {
  EXPECT_EQ(form.windowTitle(), "Sensor History");
  const char* captions[] = {"At", "Gap (sec)", "Repeater", "Entry"};
  const int widths[] = {110, 75, 75, 75};
  ASSERT_EQ(Receptions().columnCount(), 4);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(Receptions().headerItem()->text(i), captions[i]);
    EXPECT_EQ(Receptions().columnWidth(i), widths[i]);
  }
  EXPECT_FALSE(Receptions().isSortingEnabled());
}

// Receptions come at 14:00:00 and 14:00:30, shown at 14:00:40. The older row's gap is 30, the time
// to the next reception. The newest row's gap is 10, its age at now. Entry 255 with letter 0
// leaves both text cells empty.
TEST_F(HistoryWindowTest, RowsNewestFirstWithGapsRepeaterAndEntry) {
  Hear(0x100, 10, 3, "Hall", 'a', 1, "Tank");
  clock.AdvanceSeconds(30);
  Hear(0x100, 10, 255, "", 0, 2);  // neither entry point nor repeater
  clock.AdvanceSeconds(10);
  form.ShowHistory(*model, Sensor(0x100), clock.Now());
  const std::vector<QStringList> want = {{"03/05 14:00:30", "10", "", ""}, {"03/05 14:00:00", "30", "a", "Hall"}};
  EXPECT_EQ(Rows(), want);
  EXPECT_EQ(Text("sensorName"), "Tank");
  EXPECT_EQ(Text("kind"), "Temperature");
  // Serial 0x100 is shown as sixteen zero-padded hex digits.
  EXPECT_EQ(Text("serialNumber"), "0000000000000100");
  EXPECT_TRUE(Locator().isHidden());
}

// Kind 23 shows as RepeaterII with the locator label visible. Showing a kind 10 sensor afterwards
// hides the label again.
TEST_F(HistoryWindowTest, RepeaterTypeShowsItsLocator) {
  Hear(0x7C01, 23, 3, "Hall", 'a', 1);
  form.ShowHistory(*model, Sensor(0x7C01), clock.Now());
  EXPECT_EQ(Text("sensorName"), "");  // unnamed: not the serial number
  EXPECT_EQ(Text("kind"), "RepeaterII");
  EXPECT_FALSE(Locator().isHidden());
  EXPECT_EQ(Locator().text(), "Locator: !");
  Hear(0x200, 10, 3, "Hall", 'a', 2);
  form.ShowHistory(*model, Sensor(0x200), clock.Now());
  EXPECT_TRUE(Locator().isHidden());
}

// Sensor 0x100 is heard at 0 s and 40 s, and 0x200 at 20 s between them. Each fill lists only the
// chosen sensor's receptions.
TEST_F(HistoryWindowTest, HidingClearsRowsAndSensorsNeverMix) {
  Hear(0x100, 10, 3, "Hall", 'a', 1, "Tank");
  clock.AdvanceSeconds(20);
  Hear(0x200, 10, 3, "Hall", 'a', 2, "Boiler");
  clock.AdvanceSeconds(20);
  Hear(0x100, 10, 3, "Hall", 'a', 3);
  form.ShowHistory(*model, Sensor(0x100), clock.Now());
  form.show();
  EXPECT_EQ(Rows().size(), 2u);
  form.hide();
  EXPECT_TRUE(Rows().empty());
  EXPECT_EQ(Text("sensorName"), "Tank");  // the header keeps its texts while hidden
  form.ShowHistory(*model, Sensor(0x200), clock.Now());
  ASSERT_EQ(Rows().size(), 1u);
  EXPECT_EQ(Rows()[0][0], "03/05 14:00:20");
  // a second fill without hiding in between replaces the rows too
  form.ShowHistory(*model, Sensor(0x100), clock.Now());
  EXPECT_EQ(Rows().size(), 2u);
  // no sensor: the window shows what it held
  form.ShowHistory(*model, nullptr, clock.Now());
  EXPECT_EQ(Rows().size(), 2u);
}

// After the expiry tick the sensor is still found by its serial number and keeps its name, but it
// has no receptions left for rows or gap points.
TEST_F(HistoryWindowTest, ExpiredSensorShowsHeaderWithoutRows) {
  Hear(0x100, 10, 3, "Hall", 'a', 1, "Tank");
  clock.AdvanceSeconds(ExpiryAgeSec + 1);
  core.ExpiryTick();
  form.ShowHistory(*model, Sensor(0x100), clock.Now());
  EXPECT_EQ(Text("sensorName"), "Tank");
  EXPECT_TRUE(Rows().empty());
  EXPECT_EQ(form.GapSeries()->count(), 0);
}

// Receptions come at 0, 30 and 32 s, giving gaps of 30 and 2 placed 2000 ms apart on x. The third
// repeats CRC 2 within 5 s, so core.IsDuplicate through the callback puts exactly that gap point
// in the duplicate series.
TEST_F(HistoryWindowTest, PlotHasAGapPerLaterReceptionAndMarksDuplicates) {
  Hear(0x100, 10, 3, "Hall", 'a', 1);
  clock.AdvanceSeconds(30);
  Hear(0x100, 10, 3, "Hall", 'a', 2);
  clock.AdvanceSeconds(2);
  Hear(0x100, 10, 3, "Hall", 'a', 2);  // same packet within 5 s
  form.ShowHistory(*model, Sensor(0x100), clock.Now(), [this](int32_t a, int32_t b) { return core.IsDuplicate(a, b); });
  const QList<QPointF> gaps = form.GapSeries()->points();
  ASSERT_EQ(gaps.size(), 2);
  EXPECT_EQ(gaps[0].y(), 30);
  EXPECT_EQ(gaps[1].y(), 2);
  EXPECT_EQ(gaps[1].x() - gaps[0].x(), 2000);  // milliseconds
  ASSERT_EQ(form.DuplicateSeries()->count(), 1);
  EXPECT_EQ(form.DuplicateSeries()->at(0), gaps[1]);
}

// This window is built with the clock and re-reads the followed sensor from refreshTimer every
// 1000 ms, and only while shown.
TEST_F(HistoryWindowTest, FollowsTheSensorWhileOpenAtMostOnceASecond) {
  HistoryWindow live(&clock);
  auto& timer = *live.findChild<QTimer*>("refreshTimer");
  auto* receptions = live.findChild<QTreeWidget*>("receptions");
  auto rows = [&] { return receptions->topLevelItemCount(); };
  auto topGap = [&] { return receptions->topLevelItem(0)->text(1); };

  Hear(0x100, 10, 3, "Hall", 'a', 1, "Tank");
  live.ShowHistory(*model, Sensor(0x100), clock.Now());
  EXPECT_FALSE(timer.isActive()) << "follows only while shown";
  live.show();
  EXPECT_TRUE(timer.isActive());
  EXPECT_EQ(timer.interval(), 1000);

  // nothing new: only the top row's gap, the age, goes on
  clock.AdvanceSeconds(7);
  live.Refresh();
  ASSERT_EQ(rows(), 1);
  EXPECT_EQ(topGap(), "7");

  // a new reception: rows and plot again
  Hear(0x100, 10, 3, "Hall", 'b', 2);
  clock.AdvanceSeconds(2);
  Hear(0x200, 10, 3, "Hall", 'a', 3);  // another sensor changes nothing here
  live.Refresh();
  ASSERT_EQ(rows(), 2);
  EXPECT_EQ(topGap(), "2");
  EXPECT_EQ(receptions->topLevelItem(1)->text(1), "7");
  EXPECT_EQ(live.GapSeries()->count(), 1);

  // an expired reception leaves the rows
  clock.AdvanceSeconds(ExpiryAgeSec - 8);
  core.ExpiryTick();
  live.Refresh();
  EXPECT_EQ(rows(), 1);

  // the timer does it by itself
  Hear(0x100, 10, 3, "Hall", 'a', 4);
  // No Refresh call here: the timer must pick up the reception at ExpiryAgeSec + 1 s within 3 s.
  EXPECT_TRUE(QTest::qWaitFor([&] { return rows() == 2; }, 3000));
  ASSERT_EQ(live.GapSeries()->count(), 1) << "the plot follows with the rows";
  EXPECT_EQ(live.GapSeries()->at(0).y(), ExpiryAgeSec - 6) << "from the reception at 7 s to the new one";

  // Clear All while open: the header stays, the rows go, the status bar says why
  core.ClearAll();
  Hear(0x300, 10, 3, "Hall", 'a', 5);  // takes the followed sensor's old place
  live.Refresh();
  EXPECT_EQ(rows(), 0);
  EXPECT_EQ(live.findChild<QLineEdit*>("sensorName")->text(), "Tank");
  EXPECT_FALSE(live.findChild<QStatusBar*>("statusBar")->currentMessage().isEmpty());

  live.hide();
  EXPECT_FALSE(timer.isActive());
}
