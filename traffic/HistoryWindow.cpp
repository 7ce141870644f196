#include "traffic/HistoryWindow.h"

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

#include "traffic/core/HistoryRows.h"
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

QString Latin1(const std::string& text) {
  return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

// Chart x values: the reception's local wall-clock time in milliseconds since the epoch.
qreal ChartTime(toolkit::DateTime t) {
  int y, mo, d, h, mi, s, ms;
  toolkit::DecodeDateTime(t, y, mo, d, h, mi, s, ms);
  return static_cast<qreal>(QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms)).toMSecsSinceEpoch());
}

QLineEdit* HeaderEdit(bool windowColour) {
  auto* edit = new QLineEdit;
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
  split->addWidget(lvHist);
  split->addWidget(chvHist);
  layout->addWidget(split, 1);
  StatusBar1 = new QStatusBar;
  StatusBar1->setSizeGripEnabled(false);
  layout->addWidget(StatusBar1);
}

void HistoryWindow::BuildHeader() {
  auto* pnlTop = new QWidget;
  auto* form = new QFormLayout(pnlTop);
  form->setContentsMargins(TopBorder, TopBorder, TopBorder, TopBorder);
  edtSen = HeaderEdit(true);
  edtSerNo = HeaderEdit(false);
  edtKind = HeaderEdit(false);
  form->addRow(new QLabel("Sensor:"), edtSen);
  form->addRow(new QLabel("SerialNo:"), edtSerNo);
  form->addRow(new QLabel("Kind:"), edtKind);
  lblLoc = new QLabel;
  lblLoc->hide();
  form->addRow(lblLoc);
  static_cast<QVBoxLayout*>(layout())->addWidget(pnlTop);
}

void HistoryWindow::BuildList() {
  lvHist = new QTreeWidget;
  lvHist->setRootIsDecorated(false);
  lvHist->setSortingEnabled(false);
  lvHist->setUniformRowHeights(true);
  lvHist->setEditTriggers(QAbstractItemView::NoEditTriggers);
  lvHist->setSelectionBehavior(QAbstractItemView::SelectRows);
  lvHist->setColumnCount(4);
  QStringList captions;
  for (const char* c : ColumnCaptions) captions << c;
  lvHist->setHeaderLabels(captions);
  for (int i = 0; i < 4; ++i) lvHist->setColumnWidth(i, ColumnWidths[i]);
  lvHist->header()->setSectionsClickable(false);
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
  chvHist = new QChartView(chart_);
  chvHist->setRenderHint(QPainter::Antialiasing);
  chvHist->setMinimumHeight(PlotMinHeight);
}

void HistoryWindow::ShowHistory(const TrafficModel& model, const SensorRecord* sensor, toolkit::DateTime now) {
  if (!sensor) return;
  const HistoryHeader header = HistoryHeaderOf(*sensor);
  edtSen->setText(Latin1(header.Name));
  edtKind->setText(Latin1(header.Kind));
  edtSerNo->setText(Latin1(header.SerialNumber));
  lblLoc->setText(Latin1(header.Locator));
  lblLoc->setVisible(header.HasLocator);
  // A second call before the window was hidden must not mix two sensors' rows.
  ClearRows();
  QList<QTreeWidgetItem*> items;
  for (const HistoryRow& r : HistoryRows(model, *sensor, now))
    items << new QTreeWidgetItem(QStringList{Latin1(r.At), Latin1(r.Gap), Latin1(r.Repeater),
                                             Latin1(r.Entry)});
  lvHist->addTopLevelItems(items);
  ShowPlot(model, *sensor);
}

void HistoryWindow::ShowPlot(const TrafficModel& model, const SensorRecord& sensor) {
  QList<QPointF> gaps, dups;
  for (const HistoryPoint& p : HistoryPoints(model, sensor, isDuplicate_)) {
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
  lvHist->clear();
  gapSeries_->clear();
  dupSeries_->clear();
}

void HistoryWindow::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  lvHist->setFocus();
}

void HistoryWindow::hideEvent(QHideEvent* event) {
  // Only a real close: minimising the main window hides this one spontaneously.
  if (!event->spontaneous()) ClearRows();
  QDialog::hideEvent(event);
}

}  // namespace traffic
