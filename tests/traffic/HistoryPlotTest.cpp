// The history plot's time axis for the shortest histories.
#include <gtest/gtest.h>

#include <QChart>
#include <QChartView>
#include <QDateTime>
#include <QDateTimeAxis>
#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>
#include <QValueAxis>
#include <cmath>
#include <memory>

#include "HandChain.h"
#include "traffic/HistoryWindow.h"
#include "toolkit/DateTime.h"

using namespace traffic;

namespace {
// Every reception time below is Start plus a number of seconds divided by toolkit::SecondsPerDay,
// so the expected axis spans depend only on the second offsets.
const toolkit::DateTime Start = toolkit::EncodeDateTime(2024, 3, 5, 14, 0, 0);

// A sensor whose chain holds receptions at the given seconds after Start.
std::unique_ptr<TrafficModel> HeardAt(std::initializer_list<int> seconds) {
  // The model holds one blank sensor at index 0. Its chain gets the seconds in the order given, so
  // each case lists them ascending.
  auto m = TrafficModel::Create();
  BlankSensor(*m, 0);
  for (int sec : seconds) AppendToSensorChain(*m, 0, Start + sec / toolkit::SecondsPerDay);
  return m;
}
}  // namespace

// Three histories: one 30 s gap, a 30 s gap followed by a 1 s gap, and two 600 s gaps. In each,
// the horizontal axis must have a positive width and contain the x of every gap point.
TEST(HistoryPlot, EveryGapPointLiesInsideATimeAxisWithASpan) {
  for (const auto& seconds : {std::initializer_list<int>{0, 30}, {0, 30, 31}, {0, 600, 1200}}) {
    const auto model = HeardAt(seconds);
    HistoryWindow form;
    // Now is 1300 s after Start, which is 100 s after the latest reception in the longest case.
    form.ShowHistory(*model, &model->Sensors[0], Start + 1300 / toolkit::SecondsPerDay);
    auto* axis =
        qobject_cast<QDateTimeAxis*>(form.findChild<QChartView*>("plot")->chart()->axes(Qt::Horizontal).first());
    ASSERT_NE(axis, nullptr);
    const qint64 lo = axis->min().toMSecsSinceEpoch();
    const qint64 hi = axis->max().toMSecsSinceEpoch();
    EXPECT_GT(hi, lo) << seconds.size() << " receptions";
    for (const QPointF& p : form.GapSeries()->points()) {
      EXPECT_GE(p.x(), lo);
      EXPECT_LE(p.x(), hi);
    }
  }
}

// The field report: X labels "17:00, 17:00, 17:01, 17:01", Y labels "1, 0, 0, 0, 0".
TEST(HistoryPlot, AxesShowSecondsForShortSpansWholeGapsAndALegend) {
  struct Case {
    std::initializer_list<int> seconds;
    const char* format;
    qreal gapMax;
  };
  // A sensor heard once has no gap; its count axis was left at "0 0 0 0 1".
  const Case cases[] = {
      {{0}, "hh:mm:ss", 1}, {{0, 1}, "hh:mm:ss", 2}, {{0, 30, 90}, "hh:mm:ss", 80}, {{0, 600, 1200}, "hh:mm", 800}};
  // The expected top of the count axis is above the largest gap in each case: no gap gives 1, a 1
  // s gap gives 2, gaps of 30 and 60 give 80, and gaps of 600 give 800.
  for (const Case& k : cases) {
    const auto model = HeardAt(k.seconds);
    HistoryWindow form;
    form.ShowHistory(*model, &model->Sensors[0], Start + 1300 / toolkit::SecondsPerDay);
    QChart* chart = form.findChild<QChartView*>("plot")->chart();
    auto* x = qobject_cast<QDateTimeAxis*>(chart->axes(Qt::Horizontal).first());
    auto* y = qobject_cast<QValueAxis*>(chart->axes(Qt::Vertical).first());
    ASSERT_TRUE(x && y);
    EXPECT_EQ(x->format(), k.format);
    QStringList labels;
    const qint64 lo = x->min().toMSecsSinceEpoch(), hi = x->max().toMSecsSinceEpoch();
    // Each tick's time is spread evenly from lo to hi and printed in the axis format. Once
    // repeated texts are removed, the count must still equal tickCount, so no two ticks read the
    // same.
    for (int i = 0; i < x->tickCount(); ++i)
      labels << QDateTime::fromMSecsSinceEpoch(lo + (hi - lo) * i / (x->tickCount() - 1)).toString(x->format());
    labels.removeDuplicates();
    EXPECT_EQ(labels.size(), x->tickCount()) << labels.join(", ").toStdString();
    EXPECT_EQ(y->min(), 0);
    EXPECT_EQ(y->max(), k.gapMax);
    // The tick step must be a whole number, for example 80 over 5 ticks gives 20, and at most 6
    // ticks are allowed.
    const qreal step = (y->max() - y->min()) / (y->tickCount() - 1);
    EXPECT_EQ(step, std::floor(step)) << "whole-second gap labels";
    EXPECT_LE(y->tickCount(), 6);
  }
  // A window that has shown no history already has a visible legend with the duplicate entry.
  HistoryWindow form;
  QLegend* legend = form.findChild<QChartView*>("plot")->chart()->legend();
  EXPECT_TRUE(legend->isVisible());
  QStringList names;
  for (QLegendMarker* m : legend->markers()) names << m->label();
  EXPECT_TRUE(names.contains("Duplicate reception")) << names.join(", ").toStdString();
}
