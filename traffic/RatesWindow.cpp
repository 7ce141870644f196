/*
 * Plots how many readings arrived in each whole minute of the recent window, with one line per
 * entry point in one chart and one per repeater in a second chart below it in a splitter. Refresh
 * works out the current minute from the clock and builds the x values the lines share. It then
 * passes each chart to Draw with callbacks that give a line's name and its counts. Draw matches
 * the chart's lines to the current record count, fills in the points, puts the running minute's
 * count in each legend caption and fits both axes. Refresh runs when the window is shown and then
 * on the timer until the program hides or closes it.
 */
#include "traffic/RatesWindow.h"

#include <QChart>
#include <QChartView>
#include <QDateTimeAxis>
#include <QLegend>
#include <QLineSeries>
#include <QShowEvent>
#include <QSplitter>
#include <QTimer>
#include <QValueAxis>
#include <QVBoxLayout>
#include <algorithm>

#include "helpview/ContextHelp.h"
#include "toolkit/Text.h"
#include "traffic/ChartParts.h"
#include "traffic/ChartTime.h"
#include "traffic/Latin1Text.h"
#include "traffic/core/HistoryAxes.h"
#include "traffic/core/SensorKinds.h"

namespace traffic {

namespace {
constexpr int FormWidth = 640;
constexpr int FormHeight = 560;
constexpr int PlotMinHeight = 180;
constexpr int TimeTicks = 8;  // every 10 minutes over the hour
constexpr double MinutesPerDay = 1440.0;
const char* const TimeFormat = "hh:mm";
const char* const RateTitle = "Readings per minute";
const char* const DirectName = "Direct (no repeater)";
}  // namespace

RatesWindow::RatesWindow(const TrafficModel& model, const ReceptionRates& rates, const toolkit::Clock& clock,
                         QWidget* parent)
    : QDialog(parent), model_(model), rates_(rates), clock_(clock) {
  setWindowTitle("Rates");
  setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                 Qt::WindowCloseButtonHint);
  helpview::SetHelpContext(this, HelpContext);
  resize(FormWidth, FormHeight);
  entries_ = BuildPlot("Entry points", "entryPlot");
  repeaters_ = BuildPlot("Repeaters", "repeaterPlot");
  auto* split = new QSplitter(Qt::Vertical);
  split->addWidget(entries_.View);
  split->addWidget(repeaters_.View);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(split);

  refreshTimer_ = new QTimer(this);
  refreshTimer_->setObjectName("refreshTimer");
  refreshTimer_->setInterval(RefreshIntervalMs);
  connect(refreshTimer_, &QTimer::timeout, this, &RatesWindow::Refresh);
}

RatesWindow::Plot RatesWindow::BuildPlot(const char* title, const char* name) {
  QChart* chart = NewPlainChart(Qt::AlignRight);
  chart->setTitle(QString::fromLatin1(title));
  const TimeAxes axes = AddTimeAxes(chart, QString::fromLatin1(RateTitle));
  axes.Time->setFormat(QString::fromLatin1(TimeFormat));
  axes.Time->setTickCount(TimeTicks);
  return {NewChartView(chart, name, PlotMinHeight), chart};
}

void RatesWindow::Refresh() {
  const toolkit::DateTime now = clock_.Now();
  const int32_t minute = ReceptionRates::MinuteOf(now);
  // DateTime counts days, so a minute number divided by 1440 gives its time: minute 90 is 0.0625
  // days, or 01:30. first and last bound the whole minutes that are plotted.
  const toolkit::DateTime first = (minute - RateMinutes) / MinutesPerDay;
  const toolkit::DateTime last = (minute - 1) / MinutesPerDay;
  std::vector<qreal> times;
  times.reserve(RateMinutes);
  // The whole minutes: the running one is only begun, it goes into the legend.
  for (int i = 0; i < RateMinutes; ++i) times.push_back(ChartTime((minute - RateMinutes + i) / MinutesPerDay));

  Draw(
      entries_, entryLines_, model_.EntryCount,
      [this](int i) { return Latin1(toolkit::FieldText(model_.Entries[i].Name, EntryNameWidth)); },
      [this, now](int i) { return rates_.EntryMinutes(static_cast<uint8_t>(i), now); }, times, first, last);

  // The direct ones get a line once there are some in the hour.
  const MinuteCounts direct = rates_.RepeaterMinutes(DirectSlot, now);
  // A count in any slot, the running minute's included, is enough to add the Direct line, which
  // goes after the last repeater at index repeaterCount.
  const bool anyDirect = std::any_of(direct.begin(), direct.end(), [](int32_t c) { return c > 0; });
  const int repeaterCount = model_.RepeaterCount;
  Draw(
      repeaters_, repeaterLines_, repeaterCount + (anyDirect ? 1 : 0),
      [this, repeaterCount](int i) {
        if (i == repeaterCount) return QString::fromLatin1(DirectName);
        return QStringLiteral("Repeater ") + QLatin1Char(model_.Repeaters[i].Id);
      },
      [this, now, repeaterCount, &direct](int i) {
        // direct is captured by reference and was computed once above, so the Direct line reads
        // the same counts that decided whether it exists.
        return i == repeaterCount ? direct : rates_.RepeaterMinutes(static_cast<uint8_t>(i), now);
      },
      times, first, last);
}

template <typename Name, typename Counts>
void RatesWindow::Draw(const Plot& plot, std::vector<QLineSeries*>& lines, int count, Name name, Counts counts,
                       const std::vector<qreal>& times, toolkit::DateTime first, toolkit::DateTime last) {
  // Both casts rely on AddTimeAxes in BuildPlot having put a date-time axis and a value axis on
  // the chart.
  auto* x = static_cast<QDateTimeAxis*>(plot.Chart->axes(Qt::Horizontal).first());
  auto* y = static_cast<QValueAxis*>(plot.Chart->axes(Qt::Vertical).first());
  // After Clear All the tables start again: lines of records no longer held go.
  while (static_cast<int>(lines.size()) > count) {
    plot.Chart->removeSeries(lines.back());
    delete lines.back();
    lines.pop_back();
  }
  bool added = false;
  while (static_cast<int>(lines.size()) < count) {
    auto* line = new QLineSeries;
    plot.Chart->addSeries(line);
    // Only the value axis is attached here; the time axis is attached further down, once it has
    // been put back on the chart.
    line->attachAxis(y);
    lines.push_back(line);
    added = true;
  }
  // A date-time axis draws nothing for lines added after it: it is put in again after them.
  if (added) {
    plot.Chart->removeAxis(x);
    plot.Chart->addAxis(x, Qt::AlignBottom);
    for (QLineSeries* line : lines) line->attachAxis(x);
  }
  int32_t largest = 0;
  for (int i = 0; i < count; ++i) {
    const MinuteCounts perMinute = counts(i);
    // Index RateMinutes of the counts is the running minute, which appears only in this caption
    // and is not plotted.
    const QString caption = name(i) + QStringLiteral(" (%1)").arg(perMinute[RateMinutes]);
    // An unchanged caption is left alone, so the legend entry is not reset on every refresh.
    if (lines[i]->name() != caption) lines[i]->setName(caption);
    QList<QPointF> points;
    points.reserve(RateMinutes);
    for (int m = 0; m < RateMinutes; ++m) {
      points << QPointF(times[static_cast<std::size_t>(m)], perMinute[static_cast<std::size_t>(m)]);
      // The y range follows the largest whole-minute count across all lines; the running minute is
      // left out of it, just as it is left out of the points.
      largest = std::max(largest, perMinute[static_cast<std::size_t>(m)]);
    }
    lines[i]->replace(points);
  }
  // Round clock times at the ticks, the hour inside them.
  const TimeAxis time = PlanTimeAxis(first, last, TimeTicks);
  x->setTickCount(time.TickCount);
  // ChartTime gives the same millisecond scale for the range as it gives for the points' x values,
  // so the axis and the points line up.
  x->setRange(QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(ChartTime(time.Min))),
              QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(ChartTime(time.Max))));
  ShowCountRange(y, largest);
}

void RatesWindow::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Drawing at once means the window does not stay empty for a whole refresh interval after it
  // opens.
  Refresh();
  refreshTimer_->start();
}

void RatesWindow::hideEvent(QHideEvent* event) {
  // A hide reported by the window system, such as minimising, leaves the timer running; a hide
  // done by the program stops it.
  if (!event->spontaneous()) refreshTimer_->stop();
  QDialog::hideEvent(event);
}

}  // namespace traffic
