// View > Coverage and File > Report...: the matrix window over the main window's
// traffic, following it, sorting, tinting single-path sensors and exporting CSV; the
// report's HTML and PDF files.
#include <QAbstractItemModelTester>
#include <QFile>
#include <QTabWidget>
#include <QTableView>

#include "MainWindowFixture.h"
#include "traffic/CoverageModel.h"
#include "traffic/CoverageWindow.h"
#include "toolkit/Error.h"
#include "traffic/core/Coverage.h"
#include "traffic/core/SensorKinds.h"

using namespace traffic;
using namespace windowtest;

namespace {

// The fixture comes from MainWindowFixture. The helpers here open the Coverage window and read its
// two matrices back as display text.
class CoverageWindowTest : public MainWindowFixture {
 protected:
  // Sensor 1 reaches Hall and Roof directly; sensor 2 only Hall through repeater a.
  void FeedSite() {
    Feed(MakeLine(0x10, 1, ",1,Hall,Tank"));
    // The "aa" prefix sends sensor 2's line through repeater a, which gives Pump its single path.
    Feed("aa" + MakeLine(0x10, 2, ",1,Hall,Pump"));
    // The 20-second step is why the Hall cells show At(20) and the Roof cell shows At().
    clock.AdvanceSeconds(20);
    Feed(MakeLine(0x10, 1, ",2,Roof,Tank", 1));
  }

  CoverageWindow& OpenCoverage() {
    // Triggers the menu action, then finds the window by object name. A missing window throws
    // rather than returning null.
    Action("coverageAction").trigger();
    auto* window = frm->findChild<CoverageWindow*>("coverageWindow");
    if (!window) throw std::runtime_error("no Coverage window");
    using Mode = QAbstractItemModelTester::FailureReportingMode;
    for (const char* name : {"entryMatrix", "repeaterMatrix"}) {
      // The testers are kept in the fixture, so every later change to either matrix model is
      // checked. A Fatal mode stops the test at the first violation.
      testers.push_back(std::make_unique<QAbstractItemModelTester>(Matrix(*window, name).model(), Mode::Fatal));
    }
    return *window;
  }

  static QTableView& Matrix(CoverageWindow& window, const char* name) {
    auto* view = window.findChild<QTableView*>(name);
    if (!view) throw std::runtime_error(std::string("no matrix ") + name);
    return *view;
  }

  // Rows as shown: the cells of each row joined by '|'.
  static QStringList Rows(QTableView& view) {
    QStringList rows;
    const QAbstractItemModel* m = view.model();
    for (int r = 0; r < m->rowCount(); ++r) {
      QStringList cells;
      // Reads each cell's display role, the default for data().
      for (int c = 0; c < m->columnCount(); ++c) cells << m->index(r, c).data().toString();
      rows << cells.join('|');
    }
    return rows;
  }

  static QStringList Headers(QTableView& view) {
    QStringList texts;
    for (int c = 0; c < view.model()->columnCount(); ++c)
      texts << view.model()->headerData(c, Qt::Horizontal).toString();
    return texts;
  }

  QString At(double secondsAgo = 0) const {
    // The clock counts in days, so seconds are divided by 86400. For example, At(20) is now minus
    // about 0.000231 day.
    return QString::fromStdString(toolkit::FormatDateTime("hh:nn:ss", clock.Now() - secondsAgo / 86400.0));
  }
};

TEST_F(CoverageWindowTest, ShowsBothSidesAndTintsSinglePathSensors) {
  Start();
  FeedSite();
  CoverageWindow& window = OpenCoverage();
  ASSERT_TRUE(window.isVisible());

  QTableView& entries = Matrix(window, "entryMatrix");
  EXPECT_EQ(Headers(entries),
            QStringList({"Sensor", "Kind", "Heard", "Last Heard", "Paths", "Only Through", "Hall", "Roof"}));
  // The kind text is read from the model, so the expected rows do not depend on which name kind 10
  // maps to.
  const QString kind = QString::fromLatin1(KindName(frm->Core().Model().Sensors[0].Kind));
  // Pump is heard once, has one path and lists that only path. Tank has two paths and so leaves
  // "Only Through" empty. Each entry cell shows a count and the last time.
  EXPECT_EQ(Rows(entries),
            QStringList({"Pump|" + kind + "|1|" + At(20) + "|1|Repeater a, Entry Hall|1 (" + At(20) + ")|",
                         "Tank|" + kind + "|2|" + At() + "|2||1 (" + At(20) + ")|1 (" + At() + ")"}));
  QTableView& repeaters = Matrix(window, "repeaterMatrix");
  // Columns after FixedColumns are one per repeater, followed by "Direct".
  EXPECT_EQ(Headers(repeaters).mid(CoverageModel::FixedColumns), QStringList({"a", "Direct"}));
  // Only the single-path row carries a background colour; the other row has none.
  EXPECT_EQ(entries.model()->index(0, 0).data(Qt::BackgroundRole).value<QColor>(), QColor(0xff, 0xe2, 0xa8));
  EXPECT_FALSE(entries.model()->index(1, 0).data(Qt::BackgroundRole).isValid());
  EXPECT_EQ(window.findChild<QLabel*>("coverageSummary")->text(),
            "2 sensors, 2 heard in the last 10 minutes (to " + At() + "); 1 on a single path, tinted");

  // Sorting by a path column sorts by its count, and stays through refreshes.
  repeaters.sortByColumn(CoverageModel::FixedColumns + 1, Qt::DescendingOrder);  // Direct
  EXPECT_EQ(repeaters.model()->index(0, 0).data().toString(), "Tank");
  repeaters.sortByColumn(CoverageModel::FixedColumns, Qt::DescendingOrder);  // a
  EXPECT_EQ(repeaters.model()->index(0, 0).data().toString(), "Pump");
  window.Refresh();
  EXPECT_EQ(repeaters.model()->index(0, 0).data().toString(), "Pump");
}

TEST_F(CoverageWindowTest, FollowsTheTrafficWhileShown) {
  Start();
  FeedSite();
  CoverageWindow& window = OpenCoverage();
  QTimer* timer = window.findChild<QTimer*>("refreshTimer");
  ASSERT_NE(timer, nullptr);
  EXPECT_TRUE(timer->isActive());
  EXPECT_EQ(timer->interval(), 1000);

  // A new entry point and repeater widen the matrix; the 10 minutes pass for the others.
  clock.AdvanceSeconds(590);
  Feed("bb" + MakeLine(0x10, 2, ",3,Gate,Pump", 2));
  // Called by hand instead of waiting for the one-second timer.
  window.Refresh();  // what the timer does
  QTableView& entries = Matrix(window, "entryMatrix");
  EXPECT_EQ(Headers(entries).mid(CoverageModel::FixedColumns), QStringList({"Hall", "Roof", "Gate"}));
  EXPECT_EQ(Rows(entries)[0], "Pump|" + entries.model()->index(0, 1).data().toString() + "|1|" + At() +
                                  "|1|Repeater b, Entry Gate|||1 (" + At() + ")");
  EXPECT_EQ(Rows(entries)[1].section('|', 2, 2), "1");  // its first reception is 610 s old

  // Closing the window stops the timer, so a hidden window does no refresh work.
  window.close();
  EXPECT_FALSE(timer->isActive());
}

TEST_F(CoverageWindowTest, ExportsTheMatrixShown) {
  Start();
  FeedSite();
  CoverageWindow& window = OpenCoverage();
  const std::string path = Folder() + "coverage.csv";
  window.ExportCsv(path);
  QFile file(QString::fromStdString(path));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  // The file must equal CoverageCsv over a coverage computed at the same clock time, i.e. the
  // matrix as shown.
  EXPECT_EQ(file.readAll().toStdString(),
            CoverageCsv(frm->Core().Model(), ComputeCoverage(frm->Core().Model(), clock.Now())));
  // A folder that does not exist makes the export throw toolkit::Error.
  EXPECT_THROW(window.ExportCsv(Folder() + "missing/coverage.csv"), toolkit::Error);
}

TEST_F(CoverageWindowTest, ReportWritesHtmlAndPdf) {
  Start();
  FeedSite();
  // The stubbed dialog returns site.pdf. The HTML is expected beside it with the extension changed
  // to .html.
  dialogs.ReportFile = [this] { return Folder() + "site.pdf"; };
  Action("reportAction").trigger();
  EXPECT_TRUE(errors.Reported.isEmpty()) << errors.Reported.join('\n').toStdString();

  QFile html(QString::fromStdString(Folder() + "site.html"));
  ASSERT_TRUE(html.open(QIODevice::ReadOnly));
  const QByteArray page = html.readAll();
  EXPECT_TRUE(page.contains("<h1>Commissioning report</h1>"));
  EXPECT_TRUE(page.contains("<td>Repeater a, Entry Hall</td>"));
  QFile pdf(QString::fromStdString(Folder() + "site.pdf"));
  ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
  EXPECT_GT(pdf.size(), 1000);
  EXPECT_TRUE(pdf.read(5) == "%PDF-");
  // The display is flushed first so the log line is there to read.
  FlushDisplay();
  EXPECT_TRUE(LogLines().first().endsWith(
      QString::fromStdString("Report written: " + Folder() + "site.pdf, " + Folder() + "site.html")));

  // A folder that is not there: the error names the file and what to do.
  dialogs.ReportFile = [this] { return Folder() + "missing/site"; };
  Action("reportAction").trigger();
  ASSERT_EQ(errors.Reported.size(), 1);
  EXPECT_TRUE(errors.Reported[0].contains("missing/site.html")) << errors.Reported[0].toStdString();
  EXPECT_TRUE(errors.Reported[0].contains("Choose a folder you may write to."));
}

}  // namespace
