// The Rates window over a live main window: a line per entry point and per repeater,
// readings per minute over the last hour, brought up to date once a second.
#include <gtest/gtest.h>

#include <QChart>
#include <QChartView>
#include <QDateTimeAxis>
#include <QLegend>
#include <QLineSeries>
#include <QTimer>
#include <QValueAxis>

#include "MainWindowFixture.h"
#include "traffic/RatesWindow.h"

using namespace traffic;
using windowtest::MakeLine;

namespace {
class RatesWindowTest : public windowtest::MainWindowFixture {
 protected:
  RatesWindow& Rates() { return Part<RatesWindow>("ratesWindow"); }
  static QStringList Names(const std::vector<QLineSeries*>& lines) {
    QStringList names;
    for (const QLineSeries* line : lines) names << line->name();
    return names;
  }
  // The last point of each line: the last whole minute.
  static QList<qreal> LastValues(const std::vector<QLineSeries*>& lines) {
    QList<qreal> values;
    for (const QLineSeries* line : lines) values << line->points().back().y();
    return values;
  }
};
}  // namespace

TEST_F(RatesWindowTest, ALinePerEntryPointAndRepeaterThatFollowsTheMinutes) {
  Start();
  clock.AdvanceSeconds(30);  // 10:00:30
  Feed("aa" + MakeLine(0x10, 1, ",3,Hall"));
  Feed("aa" + MakeLine(0x10, 2, ",3,Hall"));
  Feed(MakeLine(0x10, 3, ",4,Lobby"));
  Action("ratesAction").trigger();
  ASSERT_TRUE(Rates().isVisible());
  auto& timer = *Rates().findChild<QTimer*>("refreshTimer");
  EXPECT_TRUE(timer.isActive());
  EXPECT_EQ(timer.interval(), 1000);

  // The minute running counts in the legend; the lines end with the last whole minute.
  EXPECT_EQ(Names(Rates().EntryLines()), (QStringList{"Hall (2)", "Lobby (1)"}));
  EXPECT_EQ(Names(Rates().RepeaterLines()), (QStringList{"Repeater a (2)", "Direct (no repeater) (1)"}));
  EXPECT_EQ(LastValues(Rates().EntryLines()), (QList<qreal>{0, 0}));
  for (const QLineSeries* line : Rates().EntryLines()) EXPECT_EQ(line->count(), RateMinutes);

  QChart* chart = Rates().findChild<QChartView*>("entryPlot")->chart();
  EXPECT_TRUE(chart->legend()->isVisible());
  auto* x = qobject_cast<QDateTimeAxis*>(chart->axes(Qt::Horizontal).first());
  auto* y = qobject_cast<QValueAxis*>(chart->axes(Qt::Vertical).first());
  ASSERT_TRUE(x && y);
  // The axis holds the hour between round clock times.
  EXPECT_EQ(x->min().time(), QTime(9, 0));
  EXPECT_EQ(x->max().time(), QTime(10, 0));
  EXPECT_EQ(x->tickCount(), 7);
  EXPECT_EQ(Rates().EntryLines()[0]->points().front().x(), x->min().toMSecsSinceEpoch());

  // A minute later 10:00 is a whole minute on the lines; the timer redraws.
  clock.AdvanceSeconds(60);
  Feed("aa" + MakeLine(0x10, 1, ",3,Hall", 1));
  ASSERT_TRUE(windowtest::WaitFor([&] { return LastValues(Rates().EntryLines()) == QList<qreal>{2, 1}; }, 3000));
  EXPECT_EQ(LastValues(Rates().RepeaterLines()), (QList<qreal>{2, 1}));
  EXPECT_EQ(Names(Rates().EntryLines()), (QStringList{"Hall (1)", "Lobby (0)"}));
  EXPECT_EQ(Rates().EntryLines()[0]->points().back().x(),
            QDateTime(QDate(2026, 12, 16), QTime(10, 0)).toMSecsSinceEpoch());
  EXPECT_GE(x->max().time(), QTime(10, 0));
  EXPECT_GT(y->max(), 2);
  // The axis was put in again for the new lines: it still is the only one at the bottom.
  EXPECT_EQ(chart->axes(Qt::Horizontal).size(), 1);

  Action("clearAllAction").trigger();
  Rates().Refresh();
  EXPECT_TRUE(Rates().EntryLines().empty());
  EXPECT_TRUE(Rates().RepeaterLines().empty());

  Rates().close();
  EXPECT_FALSE(timer.isActive());
}
