// The history plot's time axis for the shortest histories.
#include <gtest/gtest.h>

#include <QChart>
#include <QChartView>
#include <QDateTime>
#include <QDateTimeAxis>
#include <QLineSeries>
#include <memory>

#include "traffic/HistoryWindow.h"
#include "toolkit/DateTime.h"

using namespace traffic;

namespace {
const toolkit::DateTime Start = toolkit::EncodeDateTime(2024, 3, 5, 14, 0, 0);

// A sensor whose chain holds receptions at the given seconds after Start.
std::unique_ptr<TrafficModel> HeardAt(std::initializer_list<int> seconds) {
  auto m = std::make_unique<TrafficModel>();
  SensorRecord& s = m->Sensors[0];
  s = SensorRecord{};
  s.FirstRead = s.LastRead = -1;
  m->SensorCount = 1;
  for (int sec : seconds) {
    const auto x = static_cast<int32_t>(m->ReadCount++);
    m->Reads[x] = {Start + sec / toolkit::SecondsPerDay, 0, 255, -1, -1, 255, -1, -1, 0, -1, s.LastRead};
    if (s.LastRead >= 0) m->Reads[s.LastRead].NextInSensor = x;
    if (s.FirstRead < 0) s.FirstRead = x;
    s.LastRead = x;
  }
  return m;
}
}  // namespace

TEST(HistoryPlot, EveryGapPointLiesInsideATimeAxisWithASpan) {
  for (const auto& seconds : {std::initializer_list<int>{0, 30}, {0, 30, 31}, {0, 600, 1200}}) {
    const auto model = HeardAt(seconds);
    HistoryWindow form;
    form.ShowHistory(*model, &model->Sensors[0], Start + 1300 / toolkit::SecondsPerDay);
    auto* axis = qobject_cast<QDateTimeAxis*>(form.findChild<QChartView*>("plot")->chart()->axes(Qt::Horizontal).first());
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
