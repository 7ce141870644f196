/*
 * Shows one sensor's held readings as rows above a plot of their gaps over time, and keeps both
 * current while shown. ShowHistory stores the model, the followed serial number and the duplicate
 * test, fills the header and calls Fill. A timer started in showEvent calls Refresh, which finds
 * the sensor again and refills everything only when its HistoryStamp differs from stamp_, else
 * rewrites the top row's gap. A non-spontaneous hide stops the timer and empties rows and plot.
 */
#include "traffic/HistoryWindow.h"

#include "traffic/ChartParts.h"
#include "traffic/ChartTime.h"
#include "traffic/Latin1Text.h"

#include <QChart>
#include <QChartView>
#include <QDateTime>
#include <QDateTimeAxis>
#include <QFormLayout>
#include <QHideEvent>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLegendMarker>
#include <QLineSeries>
#include <QScatterSeries>
#include <QScrollBar>
#include <QSplitter>
#include <QStatusBar>
#include <QTimer>
#include <QTreeWidget>
#include <QValueAxis>
#include <QVBoxLayout>
#include <algorithm>
#include <optional>

#include "helpview/ContextHelp.h"
#include "toolkit/DateTime.h"
#include "traffic/core/HistoryAxes.h"

namespace traffic {

namespace {
constexpr int FormWidth = 384;
constexpr int FormHeight = 560;  // the rows plus the plot below them
constexpr int PlotMinHeight = 200;
constexpr int TopBorder = 3;
constexpr int ColumnWidths[] = {110, 75, 75, 75};
const char* const ColumnCaptions[] = {"At", "Gap (sec)", "Repeater", "Entry"};
constexpr qreal DuplicateMarkerSize = 9;
const char* const ClearedText = "Cleared: Traffic holds no readings of this sensor now";

// Picks the axis label pattern PlanTimeAxis asked for; DateAndMinutes falls out of the switch to
// the date pattern, which is also what any other value gets.
QString TimeFormat(TimeLabels labels) {
  switch (labels) {
    case TimeLabels::Seconds: return QStringLiteral("hh:mm:ss");
    case TimeLabels::Minutes: return QStringLiteral("hh:mm");
    case TimeLabels::DateAndMinutes: break;
  }
  return QStringLiteral("MM/dd hh:mm");
}

// A borderless read-only field for the header; windowColour gives its base the window's background
// so it reads like a label.
QLineEdit* HeaderEdit(bool windowColour, const char* name) {
  auto* edit = new QLineEdit;
  edit->setObjectName(name);
  edit->setFrame(false);
  edit->setReadOnly(true);
  if (windowColour) {
    QPalette palette = edit->palette();
    palette.setColor(QPalette::Base, palette.color(QPalette::Window));
    edit->setPalette(palette);
  }
  return edit;
}
}  // namespace

HistoryWindow::HistoryWindow(const toolkit::Clock* clock, QWidget* parent) : QDialog(parent), clock_(clock) {
  setWindowTitle("Sensor History");
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  helpview::SetHelpContext(this, HelpContext);
  resize(FormWidth, FormHeight);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  BuildHeader();
  BuildList();
  BuildChart();
  auto* split = new QSplitter(Qt::Vertical);
  split->addWidget(receptions_);
  split->addWidget(plot_);
  layout->addWidget(split, 1);
  statusBar_ = new QStatusBar;
  statusBar_->setObjectName("statusBar");
  statusBar_->setSizeGripEnabled(false);
  layout->addWidget(statusBar_);

  refreshTimer_ = new QTimer(this);
  refreshTimer_->setObjectName("refreshTimer");
  refreshTimer_->setInterval(RefreshIntervalMs);
  connect(refreshTimer_, &QTimer::timeout, this, &HistoryWindow::Refresh);
}

void HistoryWindow::BuildHeader() {
  auto* header = new QWidget;
  auto* form = new QFormLayout(header);
  form->setContentsMargins(TopBorder, TopBorder, TopBorder, TopBorder);
  sensorName_ = HeaderEdit(true, "sensorName");
  serialNumber_ = HeaderEdit(false, "serialNumber");
  kind_ = HeaderEdit(false, "kind");
  form->addRow(new QLabel("Sensor:"), sensorName_);
  form->addRow(new QLabel("SerialNo:"), serialNumber_);
  form->addRow(new QLabel("Kind:"), kind_);
  locator_ = new QLabel;
  locator_->setObjectName("locator");
  locator_->hide();
  form->addRow(locator_);
  // Relies on the constructor having set the QVBoxLayout on this dialog before calling
  // BuildHeader, so the header lands first, above the splitter.
  static_cast<QVBoxLayout*>(layout())->addWidget(header);
}

void HistoryWindow::BuildList() {
  receptions_ = new QTreeWidget;
  receptions_->setObjectName("receptions");
  receptions_->setRootIsDecorated(false);
  receptions_->setSortingEnabled(false);
  receptions_->setUniformRowHeights(true);
  receptions_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  receptions_->setSelectionBehavior(QAbstractItemView::SelectRows);
  receptions_->setColumnCount(4);
  QStringList captions;
  for (const char* c : ColumnCaptions) captions << c;
  receptions_->setHeaderLabels(captions);
  // Widths follow ColumnWidths, which has one entry per caption.
  for (int i = 0; i < 4; ++i) receptions_->setColumnWidth(i, ColumnWidths[i]);
  receptions_->header()->setSectionsClickable(false);
}

void HistoryWindow::BuildChart() {
  chart_ = NewPlainChart(Qt::AlignBottom);
  gapSeries_ = new QLineSeries;
  gapSeries_->setName("Gap (sec)");
  gapSeries_->setPointsVisible(true);
  dupSeries_ = new QScatterSeries;
  dupSeries_->setName("Duplicate reception");
  dupSeries_->setMarkerShape(QScatterSeries::MarkerShapeRectangle);
  dupSeries_->setMarkerSize(DuplicateMarkerSize);
  dupSeries_->setColor(Qt::red);
  chart_->addSeries(gapSeries_);
  chart_->addSeries(dupSeries_);
  // Both series attach to both returned axes, so gaps and duplicate marks share one time scale and
  // one gap scale.
  const TimeAxes axes = AddTimeAxes(chart_, "Gap (sec)");
  for (QAbstractSeries* s : {static_cast<QAbstractSeries*>(gapSeries_), static_cast<QAbstractSeries*>(dupSeries_)}) {
    s->attachAxis(axes.Time);
    s->attachAxis(axes.Value);
  }
  plot_ = NewChartView(chart_, "plot", PlotMinHeight);
}

void HistoryWindow::ShowHistory(const TrafficModel& model, const SensorRecord* sensor, toolkit::DateTime now,
                                const DuplicatePredicate& isDuplicate) {
  // A null sensor returns before anything is stored, so an earlier followed sensor and its rows
  // stay as they were.
  if (!sensor) return;
  model_ = &model;
  followedSerial_ = sensor->SerialNumber;
  isDuplicate_ = isDuplicate;
  const HistoryHeader header = HistoryHeaderOf(*sensor);
  sensorName_->setText(Latin1(header.Name));
  kind_->setText(Latin1(header.Kind));
  serialNumber_->setText(Latin1(header.SerialNumber));
  locator_->setText(Latin1(header.Locator));
  locator_->setVisible(header.HasLocator);
  statusBar_->clearMessage();
  Fill(*sensor, now);
}

void HistoryWindow::Refresh() {
  if (!model_ || !clock_) return;
  // FindSensor yields the sensor's current index into Sensors, or nothing when no held sensor has
  // that serial number.
  const std::optional<uint16_t> found = model_->FindSensor(followedSerial_);
  if (!found) {
    // Clear All while open: the header stays, the readings are gone.
    ClearRows();
    stamp_ = {};
    statusBar_->showMessage(ClearedText);
    return;
  }
  const SensorRecord& sensor = model_->Sensors[*found];
  statusBar_->clearMessage();
  // An equal stamp means no reception arrived or expired, so only the newest gap, which grows with
  // the clock, is rewritten in column 1.
  if (HistoryStampOf(*model_, sensor) != stamp_) {
    Fill(sensor, clock_->Now());
  } else if (QTreeWidgetItem* top = receptions_->topLevelItem(0)) {
    top->setText(1, Latin1(NewestGapText(*model_, sensor, clock_->Now())));
  }
}

void HistoryWindow::Fill(const SensorRecord& sensor, toolkit::DateTime now) {
  // The stamp is taken from the same model state the rows are built from, so the next Refresh
  // compares against what this fill shows.
  stamp_ = HistoryStampOf(*model_, sensor);
  // A second fill must not mix two sensors' rows; a technician scrolled down to older
  // rows stays there.
  const int scrolled = receptions_->verticalScrollBar()->value();
  ClearRows();
  QList<QTreeWidgetItem*> items;
  for (const HistoryRow& r : HistoryRows(*model_, sensor, now))
    items << new QTreeWidgetItem(QStringList{Latin1(r.At), Latin1(r.Gap), Latin1(r.Repeater), Latin1(r.Entry)});
  receptions_->addTopLevelItems(items);
  // The old offset is restored after the rebuild; the scroll bar clamps it if the new list is
  // shorter.
  receptions_->verticalScrollBar()->setValue(scrolled);
  ShowPlot(sensor);
}

void HistoryWindow::ShowPlot(const SensorRecord& sensor) {
  QList<QPointF> gaps, dups;
  toolkit::DateTime first = 0, last = 0;
  int32_t largest = 0;
  std::optional<toolkit::DateTime> heard;
  // heard ends as the time of the last point iterated, whether or not that point had a gap.
  for (const HistoryPoint& p : HistoryPoints(*model_, sensor, isDuplicate_)) {
    heard = p.Time;
    if (p.GapBefore < 0) continue;  // the oldest held reception has no gap
    // first and last are the times of the first and last points that have a gap, in iteration
    // order.
    if (gaps.isEmpty()) first = p.Time;
    last = p.Time;
    // With no gaps, largest stays 0 and the gap axis is ranged for 0.
    largest = std::max(largest, p.GapBefore);
    const QPointF point(ChartTime(p.Time), p.GapBefore);
    gaps << point;
    if (p.Duplicate) dups << point;
  }
  gapSeries_->replace(gaps);
  dupSeries_->replace(dups);
  // A sensor heard once has no gap: its axes are still whole, and its own.
  ShowCountRange(static_cast<QValueAxis*>(chart_->axes(Qt::Vertical).first()), largest);
  // Example: a sensor heard once gives one point with GapBefore -1, so gaps is empty and the time
  // axis is planned around that single time, first equal to last; a sensor never heard returns
  // here and keeps the previous time range.
  if (gaps.isEmpty()) {
    if (!heard) return;
    first = last = *heard;
  }
  const TimeAxis time = PlanTimeAxis(first, last);
  auto* x = static_cast<QDateTimeAxis*>(chart_->axes(Qt::Horizontal).first());
  x->setFormat(TimeFormat(time.Labels));
  x->setTickCount(time.TickCount);
  // ChartTime gives the same millisecond scale the points use, so the range and the points line
  // up.
  x->setRange(QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(ChartTime(time.Min))),
              QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(ChartTime(time.Max))));
}

void HistoryWindow::ClearRows() {
  receptions_->clear();
  gapSeries_->clear();
  dupSeries_->clear();
}

void HistoryWindow::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  receptions_->setFocus();
  // Without a clock or a model there is nothing to follow, so the timer stays off; a window shown
  // before ShowHistory is never started.
  if (clock_ && model_) refreshTimer_->start();
}

void HistoryWindow::hideEvent(QHideEvent* event) {
  // Only a real close: minimising the main window hides this one spontaneously.
  if (!event->spontaneous()) {
    refreshTimer_->stop();
    ClearRows();
  }
  QDialog::hideEvent(event);
}

}  // namespace traffic
