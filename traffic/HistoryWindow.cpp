#include "traffic/HistoryWindow.h"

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
#include <QLineSeries>
#include <QScatterSeries>
#include <QSplitter>
#include <QStatusBar>
#include <QTreeWidget>
#include <QValueAxis>
#include <QVBoxLayout>
#include <algorithm>

#include "toolkit/DateTime.h"

namespace traffic {

namespace {
constexpr int FormWidth = 384;
constexpr int FormHeight = 560;  // the rows plus the plot below them
constexpr int PlotMinHeight = 200;
constexpr int TopBorder = 3;
constexpr int ColumnWidths[] = {110, 75, 75, 75};
const char* const ColumnCaptions[] = {"At", "Gap (sec)", "Repeater", "Entry"};
constexpr qreal DuplicateMarkerSize = 9;
// A single gap point would give the time axis no span: no labels, the point in a corner.
constexpr qint64 MinPlotSpanMs = 60 * 1000;

// Chart x values: the reception's local wall-clock time in milliseconds since the epoch.
qreal ChartTime(toolkit::DateTime t) {
  int y, mo, d, h, mi, s, ms;
  toolkit::DecodeDateTime(t, y, mo, d, h, mi, s, ms);
  return static_cast<qreal>(QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms)).toMSecsSinceEpoch());
}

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

HistoryWindow::HistoryWindow(QWidget* parent) : QDialog(parent) {
  setWindowTitle("Sensor History");
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowCloseButtonHint);
  setProperty("HelpContext", HelpContext);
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
  auto* statusBar = new QStatusBar;
  statusBar->setObjectName("statusBar");
  statusBar->setSizeGripEnabled(false);
  layout->addWidget(statusBar);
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
  for (int i = 0; i < 4; ++i) receptions_->setColumnWidth(i, ColumnWidths[i]);
  receptions_->header()->setSectionsClickable(false);
}

void HistoryWindow::BuildChart() {
  chart_ = new QChart;
  chart_->legend()->hide();
  chart_->setMargins(QMargins(2, 2, 2, 2));
  chart_->setBackgroundRoundness(0);
  gapSeries_ = new QLineSeries;
  gapSeries_->setName("Gap (sec)");
  gapSeries_->setPointsVisible(true);
  dupSeries_ = new QScatterSeries;
  dupSeries_->setName("Duplicate");
  dupSeries_->setMarkerShape(QScatterSeries::MarkerShapeRectangle);
  dupSeries_->setMarkerSize(DuplicateMarkerSize);
  dupSeries_->setColor(Qt::red);
  chart_->addSeries(gapSeries_);
  chart_->addSeries(dupSeries_);
  auto* x = new QDateTimeAxis;
  x->setFormat("hh:mm");
  x->setTickCount(4);
  auto* y = new QValueAxis;
  y->setTitleText("Gap (sec)");
  y->setLabelFormat("%d");
  QFont small = x->labelsFont();
  small.setPointSizeF(small.pointSizeF() * 0.8);
  x->setLabelsFont(small);
  y->setLabelsFont(small);
  y->setTitleFont(small);
  chart_->addAxis(x, Qt::AlignBottom);
  chart_->addAxis(y, Qt::AlignLeft);
  for (QAbstractSeries* s : {static_cast<QAbstractSeries*>(gapSeries_),
                             static_cast<QAbstractSeries*>(dupSeries_)}) {
    s->attachAxis(x);
    s->attachAxis(y);
  }
  plot_ = new QChartView(chart_);
  plot_->setObjectName("plot");
  plot_->setRenderHint(QPainter::Antialiasing);
  plot_->setMinimumHeight(PlotMinHeight);
}

void HistoryWindow::ShowHistory(const TrafficModel& model, const SensorRecord* sensor,
                                toolkit::DateTime now, const DuplicatePredicate& isDuplicate) {
  if (!sensor) return;
  const HistoryHeader header = HistoryHeaderOf(*sensor);
  sensorName_->setText(Latin1(header.Name));
  kind_->setText(Latin1(header.Kind));
  serialNumber_->setText(Latin1(header.SerialNumber));
  locator_->setText(Latin1(header.Locator));
  locator_->setVisible(header.HasLocator);
  // A second call before the window was hidden must not mix two sensors' rows.
  ClearRows();
  QList<QTreeWidgetItem*> items;
  for (const HistoryRow& r : HistoryRows(model, *sensor, now))
    items << new QTreeWidgetItem(QStringList{Latin1(r.At), Latin1(r.Gap), Latin1(r.Repeater),
                                             Latin1(r.Entry)});
  receptions_->addTopLevelItems(items);
  ShowPlot(model, *sensor, isDuplicate);
}

void HistoryWindow::ShowPlot(const TrafficModel& model, const SensorRecord& sensor,
                             const DuplicatePredicate& isDuplicate) {
  QList<QPointF> gaps, dups;
  for (const HistoryPoint& p : HistoryPoints(model, sensor, isDuplicate)) {
    if (p.GapBefore < 0) continue;  // the oldest held reception has no gap
    const QPointF point(ChartTime(p.Time), p.GapBefore);
    gaps << point;
    if (p.Duplicate) dups << point;
  }
  gapSeries_->replace(gaps);
  dupSeries_->replace(dups);
  if (gaps.isEmpty()) return;
  const auto [minX, maxX] = std::minmax_element(gaps.begin(), gaps.end(), [](auto& a, auto& b) {
    return a.x() < b.x();
  });
  const auto maxY = std::max_element(gaps.begin(), gaps.end(), [](auto& a, auto& b) {
    return a.y() < b.y();
  });
  auto first = static_cast<qint64>(minX->x());
  auto last = static_cast<qint64>(maxX->x());
  if (last - first < MinPlotSpanMs) {
    const qint64 widen = (MinPlotSpanMs - (last - first)) / 2;
    first -= widen;
    last += widen;
  }
  const auto axesX = chart_->axes(Qt::Horizontal);
  const auto axesY = chart_->axes(Qt::Vertical);
  axesX.first()->setRange(QDateTime::fromMSecsSinceEpoch(first),
                          QDateTime::fromMSecsSinceEpoch(last));
  axesY.first()->setRange(0, std::max<qreal>(1, maxY->y() * 1.1));
}

void HistoryWindow::ClearRows() {
  receptions_->clear();
  gapSeries_->clear();
  dupSeries_->clear();
}

void HistoryWindow::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  receptions_->setFocus();
}

void HistoryWindow::hideEvent(QHideEvent* event) {
  // Only a real close: minimising the main window hides this one spontaneously.
  if (!event->spontaneous()) ClearRows();
  QDialog::hideEvent(event);
}

}  // namespace traffic
