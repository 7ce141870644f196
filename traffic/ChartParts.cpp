/*
 * Builds the parts the time charts share: a plain chart, a time axis below and a count axis on the
 * left in reduced type, and an antialiased view. AddTimeAxes sizes the count axis through
 * ShowCountRange with 0, so callers widen it later by passing their largest plotted count.
 */
#include "traffic/ChartParts.h"

#include <QChart>
#include <QChartView>
#include <QDateTimeAxis>
#include <QLegend>
#include <QValueAxis>

#include "traffic/core/HistoryAxes.h"

namespace traffic {

namespace {
constexpr int ChartMargin = 2;
constexpr qreal SmallTypeScale = 0.8;
}  // namespace

QChart* NewPlainChart(Qt::Alignment legendSide) {
  auto* chart = new QChart;
  chart->legend()->setAlignment(legendSide);
  chart->setMargins(QMargins(ChartMargin, ChartMargin, ChartMargin, ChartMargin));
  chart->setBackgroundRoundness(0);
  return chart;
}

TimeAxes AddTimeAxes(QChart* chart, const QString& valueTitle) {
  auto* time = new QDateTimeAxis;
  auto* value = new QValueAxis;
  value->setTitleText(valueTitle);
  value->setLabelFormat("%d");
  QFont small = time->labelsFont();
  // Labels, the axis title and the legend use 80% of the time axis' default label size; for
  // example, 10 pt becomes 8 pt.
  small.setPointSizeF(small.pointSizeF() * SmallTypeScale);
  time->setLabelsFont(small);
  value->setLabelsFont(small);
  value->setTitleFont(small);
  QFont legendFont = chart->legend()->font();
  legendFont.setPointSizeF(small.pointSizeF());
  chart->legend()->setFont(legendFont);
  chart->addAxis(time, Qt::AlignBottom);
  chart->addAxis(value, Qt::AlignLeft);
  ShowCountRange(value, 0);
  return {time, value};
}

void ShowCountRange(QValueAxis* axis, int largest) {
  // PlanGapAxis picks the tick count and top value; the bottom is always 0.
  const GapAxis plan = PlanGapAxis(largest);
  axis->setTickCount(plan.TickCount);
  axis->setRange(0, plan.Max);
}

QChartView* NewChartView(QChart* chart, const char* name, int minHeight) {
  auto* view = new QChartView(chart);
  view->setObjectName(name);
  view->setRenderHint(QPainter::Antialiasing);
  view->setMinimumHeight(minHeight);
  return view;
}

}  // namespace traffic
