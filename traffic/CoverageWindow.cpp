/*
 * A main window with a summary label above two tabs, each a sortable table over a CoverageModel
 * through a QSortFilterProxyModel. Refresh computes one CoverageMatrix from the traffic model at
 * the clock's now and hands the same shared matrix to both models and to the summary, so all three
 * show one moment. The refresh timer runs only while the window is shown: showEvent refreshes at
 * once and starts it, and hideEvent stops it. Export writes the matrix shown last, and failures in
 * refreshing or exporting go through the error reporter's Guard.
 */
#include "traffic/CoverageWindow.h"

#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QMenuBar>
#include <QSaveFile>
#include <QSortFilterProxyModel>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include "helpview/ContextHelp.h"
#include "toolkit/Error.h"
#include "traffic/CoverageModel.h"
#include "traffic/ErrorReporter.h"
#include "traffic/Latin1Text.h"

namespace traffic {

namespace {
constexpr int WindowWidth = 900;
constexpr int WindowHeight = 560;
constexpr int SummaryMargin = 6;
const char* const CsvFilter = "Comma-separated files (*.csv);;All files (*)";
const char* const TimePattern = "hh:nn:ss";

// Counts the rows heard at least once; for example, 40 rows with 12 heard and 3 single-path give
// "40 sensors, 12 heard in the last 10 minutes (to …); 3 on a single path, tinted".
std::string SummaryText(const CoverageMatrix& m) {
  std::size_t heard = 0;
  for (const CoverageRow& row : m.Rows) heard += row.Heard.Count > 0 ? 1 : 0;
  return std::to_string(m.Rows.size()) + " sensors, " + std::to_string(heard) + " heard in the last 10 minutes (to " +
         toolkit::FormatDateTime(TimePattern, m.At) + "); " + std::to_string(m.SinglePathCount()) +
         " on a single path, tinted";
}
}  // namespace

CoverageWindow::CoverageWindow(const TrafficModel& model, const toolkit::Clock& clock, ErrorReporter& errors,
                               QWidget* parent)
    : QMainWindow(parent), model_(model), clock_(clock), errors_(errors) {
  setObjectName("coverageWindow");
  setWindowTitle(QStringLiteral("Coverage"));
  // This keeps the window its own top-level window even when it is given a parent.
  setWindowFlag(Qt::Window);
  helpview::SetHelpContext(this, QString::fromLatin1(HelpContext));
  resize(WindowWidth, WindowHeight);

  entries_ = new CoverageModel(model_, CoverageSide::Entries, this);
  entries_->setObjectName("entryCoverage");
  repeaters_ = new CoverageModel(model_, CoverageSide::Repeaters, this);
  repeaters_->setObjectName("repeaterCoverage");

  auto* central = new QWidget;
  auto* layout = new QVBoxLayout(central);
  layout->setContentsMargins(0, 0, 0, 0);
  summary_ = new QLabel;
  summary_->setObjectName("coverageSummary");
  summary_->setContentsMargins(SummaryMargin, SummaryMargin, SummaryMargin, SummaryMargin);
  layout->addWidget(summary_);
  tabs_ = new QTabWidget;
  tabs_->setObjectName("coverageTabs");
  tabs_->addTab(BuildMatrix(entries_, "entryMatrix"), QStringLiteral("Entry Points"));
  tabs_->addTab(BuildMatrix(repeaters_, "repeaterMatrix"), QStringLiteral("Repeaters"));
  layout->addWidget(tabs_, 1);
  setCentralWidget(central);
  BuildMenu();

  refreshTimer_ = new QTimer(this);
  refreshTimer_->setObjectName("refreshTimer");
  refreshTimer_->setInterval(RefreshIntervalMs);
  connect(refreshTimer_, &QTimer::timeout, this, &CoverageWindow::Refresh);
}

QTableView* CoverageWindow::BuildMatrix(CoverageModel* source, const char* name) {
  auto* proxy = new QSortFilterProxyModel(this);
  proxy->setSourceModel(source);
  proxy->setSortRole(CoverageModel::SortRole);
  // This lets the proxy re-sort on the dataChanged that Show emits, without a model reset.
  proxy->setDynamicSortFilter(true);  // a refresh re-sorts by the chosen column
  auto* view = new QTableView;
  view->setObjectName(name);
  view->setModel(proxy);
  view->setSortingEnabled(true);
  view->sortByColumn(static_cast<int>(CoverageModel::Column::Sensor), Qt::AscendingOrder);
  view->setSelectionBehavior(QAbstractItemView::SelectRows);
  view->setEditTriggers(QAbstractItemView::NoEditTriggers);
  view->setAlternatingRowColors(false);  // the tint marks single-path rows
  view->verticalHeader()->setVisible(false);
  // Each row is the font's height plus 6 pixels of padding.
  view->verticalHeader()->setDefaultSectionSize(view->fontMetrics().height() + 6);
  view->horizontalHeader()->setHighlightSections(false);
  // Measuring every cell each second would cost more than the matrix: only a new shape.
  connect(source, &QAbstractItemModel::modelReset, view, &QTableView::resizeColumnsToContents);
  return view;
}

void CoverageWindow::BuildMenu() {
  QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
  file->setObjectName("coverageFileMenu");
  QAction* exportCsv = file->addAction(QStringLiteral("&Export CSV..."));
  exportCsv->setObjectName("exportCsvAction");
  exportCsv->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
  file->addSeparator();
  QAction* close = file->addAction(QStringLiteral("&Close"));
  close->setObjectName("closeCoverageAction");
  close->setShortcut(QKeySequence::Close);
  connect(exportCsv, &QAction::triggered, this, &CoverageWindow::AskAndExport);
  connect(close, &QAction::triggered, this, &QWidget::close);
}

void CoverageWindow::Refresh() {
  errors_.Guard([this] {
    // A single shared matrix serves both models and shown_; the previous one is released once
    // nothing holds it.
    shown_ = std::make_shared<const CoverageMatrix>(ComputeCoverage(model_, clock_.Now()));
    entries_->Show(shown_);
    repeaters_->Show(shown_);
    summary_->setText(Latin1(SummaryText(*shown_)));
  });
}

void CoverageWindow::ExportCsv(const std::string& path) const {
  const QString name = QString::fromLocal8Bit(path.c_str());
  // Before the first refresh shown_ is null, and a default-constructed matrix is written instead.
  const std::string text = shown_ ? CoverageCsv(model_, *shown_) : CoverageCsv(model_, CoverageMatrix{});
  // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed write
  // leaves any earlier file as it was.
  QSaveFile file(name);
  // A failure to open, write or commit all throw the same error, with errorString naming the
  // cause.
  if (!file.open(QIODevice::WriteOnly) || file.write(text.data(), static_cast<qint64>(text.size())) < 0 ||
      !file.commit()) {
    throw toolkit::Error("The coverage could not be written to " + path + ": " + file.errorString().toStdString() +
                         ". Choose a folder you may write to.");
  }
}

void CoverageWindow::AskAndExport() {
  errors_.Guard([this] {
    const QString path = QFileDialog::getSaveFileName(this, QStringLiteral("Export CSV"),
                                                      QStringLiteral("coverage.csv"), QString::fromLatin1(CsvFilter));
    // An empty path means the dialog was cancelled; nothing is written.
    if (!path.isEmpty()) ExportCsv(path.toLocal8Bit().toStdString());
  });
}

void CoverageWindow::showEvent(QShowEvent* event) {
  // Refreshing at once means the window does not wait a full interval showing an empty or outdated
  // matrix.
  QMainWindow::showEvent(event);
  Refresh();
  refreshTimer_->start();
}

void CoverageWindow::hideEvent(QHideEvent* event) {
  // The timer stops before hiding, so no matrix is computed while the window is not visible.
  refreshTimer_->stop();
  QMainWindow::hideEvent(event);
}

}  // namespace traffic
