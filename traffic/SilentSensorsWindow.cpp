/*
 * Non-modal window listing the silent sensors under a summary of the silence rule. The constructor
 * wires a SilentSensorsModel through a sorting proxy to a tree view sorted by SortRole. Refresh
 * rebuilds the rows from the silence detector, the traffic model and the clock, but only while the
 * window is visible, and showEvent refreshes at once so a newly shown window is current.
 * Double-clicking a row emits sensorChosen with the number read through SensorRole.
 */
#include "traffic/SilentSensorsWindow.h"

#include <QHeaderView>
#include <QLabel>
#include <QSortFilterProxyModel>
#include <QTreeView>
#include <QVBoxLayout>
#include <cmath>

#include "helpview/ContextHelp.h"
#include "traffic/Latin1Text.h"
#include "traffic/SilentSensorsModel.h"
#include "traffic/core/SilenceTexts.h"

namespace traffic {

namespace {

constexpr int WindowWidth = 640;
constexpr int WindowHeight = 300;
constexpr int Margin = 6;
constexpr const char* SerialSample = "0000000000000000";
constexpr const char* NameSample = "Boiler room north";
constexpr const char* LastHeardSample = "12/31/26 23:59:59";
constexpr const char* GapSample = "Avg Gap";

// "2 sensors silent: each unheard for more than 3 times its own average gap, and for
// at least 120 s."
QString SummaryText(int count, const SilenceRule& rule) {
  // A rule that is off gets this one text whatever the count.
  if (!rule.On()) return QStringLiteral("The silence alarm is off (SilenceFactor=0 in Traffic.INI).");
  // The 'g' format with 4 digits prints a factor of 3 as "3" and 2.5 as "2.5".
  const QString when = QStringLiteral("unheard for more than %1 times its own average gap, and for at least %2 s")
                           .arg(rule.Factor, 0, 'g', 4)
                           .arg(rule.MinSec);
  if (count == 0) return QStringLiteral("No sensor is silent. A sensor is silent when %1.").arg(when);
  const QString sensors = count == 1 ? QStringLiteral("1 sensor") : QStringLiteral("%1 sensors").arg(count);
  return QStringLiteral("%1 silent: each %2.").arg(sensors, when);
}

// Wide enough for its longest usual text and the header's padding.
int ColumnWidth(const QTreeView& view, const char* sample) {
  // Room for the header's margins on top of the sample text's width.
  constexpr int Padding = 24;
  return view.fontMetrics().horizontalAdvance(QString::fromLatin1(sample)) + Padding;
}

}  // namespace

SilentSensorsWindow::SilentSensorsWindow(const SilenceDetector& silence, const TrafficModel& model,
                                         const toolkit::Clock& clock, QWidget* parent)
    : QDialog(parent),
      silence_(silence),
      model_(model),
      clock_(clock),
      summary_(new QLabel),
      rows_(new SilentSensorsModel(this)),
      order_(new QSortFilterProxyModel(this)),
      list_(new QTreeView) {
  setObjectName("silentSensorsWindow");
  setWindowTitle(QStringLiteral("Silent Sensors"));
  helpview::SetHelpContext(this, HelpContext);
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  resize(WindowWidth, WindowHeight);

  rows_->setObjectName("silentSensorsModel");
  order_->setSourceModel(rows_);
  order_->setSortRole(SilentSensorsModel::SortRole);
  // Dynamic sorting moves rows as Update rewrites them in place.
  order_->setDynamicSortFilter(true);
  summary_->setObjectName("silentSummary");
  summary_->setWordWrap(true);
  list_->setObjectName("silentSensorList");
  list_->setModel(order_);
  list_->setRootIsDecorated(false);
  list_->setUniformRowHeights(true);
  list_->setAllColumnsShowFocus(true);
  list_->setSelectionBehavior(QAbstractItemView::SelectRows);
  list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  list_->setSortingEnabled(true);
  // Longest overdue first until the user clicks another header.
  list_->sortByColumn(static_cast<int>(SilentSensorsModel::Column::Overdue), Qt::DescendingOrder);
  // Overdue has no sample: as the last column it is left to the header's stretching.
  const char* samples[] = {SerialSample, NameSample, LastHeardSample, GapSample};
  for (int c = 0; c < static_cast<int>(std::size(samples)); ++c)
    list_->setColumnWidth(c, ColumnWidth(*list_, samples[c]));
  connect(list_, &QTreeView::doubleClicked, this, [this](const QModelIndex& index) {
    // index belongs to the proxy; its data() passes the role to the source row it maps to.
    emit sensorChosen(static_cast<uint16_t>(index.data(SilentSensorsModel::SensorRole).toUInt()));
  });

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(Margin, Margin, Margin, Margin);
  layout->addWidget(summary_);
  layout->addWidget(list_, 1);
}

void SilentSensorsWindow::Refresh() {
  // A hidden window skips the work; showEvent catches up when it appears.
  if (!isVisible()) return;
  rows_->Update(SilentSensorRows(silence_, model_, clock_.Now()));
  summary_->setText(SummaryText(silence_.SilentCount(), silence_.Rule));
}

void SilentSensorsWindow::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // The base event runs first so the window counts as visible and Refresh does not return early.
  Refresh();
}

}  // namespace traffic
