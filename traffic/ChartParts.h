#pragma once
// Pieces the program's time charts share: a plain chart, a time axis below and a count
// axis on the left in small type, and the view that shows the chart.
#include <qnamespace.h>

class QChart;
class QChartView;
class QDateTimeAxis;
class QString;
class QValueAxis;

namespace traffic {

// A chart with thin margins and square corners, its legend at legendSide.
QChart* NewPlainChart(Qt::Alignment legendSide);

struct TimeAxes {
  QDateTimeAxis* Time;
  QValueAxis* Value;
};
// Adds a time axis below and a whole-number axis titled valueTitle on the left (from 0
// to 1 until ShowCountRange); their labels, that title and the chart's legend are set in
// small type.
TimeAxes AddTimeAxes(QChart* chart, const QString& valueTitle);

// The count axis from 0 to above largest on whole, distinct ticks (never "0 0 0 0 1").
void ShowCountRange(QValueAxis* axis, int largest);

// The antialiased view of chart, named name, at least minHeight pixels high.
QChartView* NewChartView(QChart* chart, const char* name, int minHeight);

}  // namespace traffic
