// The main window's manners: columns that fit their contents until the user sizes
// them, the sort indicator, the layout remembered in Traffic.INI, the shortcuts, the
// header and mark tooltips and rows copied as CSV.
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QSplitter>

#include "MainWindowFixture.h"
#include "toolkit/IniFile.h"
#include "traffic/ColumnFitter.h"
#include "traffic/core/SensorListHints.h"

using namespace traffic;
using namespace windowtest;

namespace {

// Adds helpers to the shared window fixture for the column fitter, the list header and the INI
// file, plus a restart that keeps only the settings folder.
class MainWindowLayout : public MainWindowFixture {
 protected:
  ColumnFitter& Fitter() const { return Part<ColumnFitter>("columnFitter"); }
  QHeaderView& Header() const { return *List().header(); }
  // If the file cannot be opened the result is an empty string, so a missing INI fails the text
  // checks instead of throwing; the bytes are decoded as Latin-1.
  QString IniText() const {
    QFile f(QString::fromStdString(IniPath()));
    return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()) : QString();
  }
  // Returns the marker "(none)" when the key is absent from [Window], so a test can tell a key
  // that was never written from one written empty.
  std::string WindowKey(const char* key) const {
    return toolkit::IniFile(IniPath()).ReadString("Window", key, "(none)");
  }
  // A new window over the same folder, as at the next start of the program.
  void Restart() {
    // The model testers go first because they watch models that the old window and model own. A
    // fresh model then ensures only what the INI remembered reaches the new window.
    testers.clear();
    frm.reset();
    model = TrafficModel::Create();
    Start();
  }
};

TEST_F(MainWindowLayout, ColumnsFitTheirContentsUntilTheUserSizesOne) {
  Start();
  ShowWindow();
  EXPECT_TRUE(Header().stretchLastSection());
  const int kindWidth = List().columnWidth(1);
  // Column 0 is 125 pixels wide before any row exists.
  EXPECT_EQ(List().columnWidth(0), 125);  // the designed widths at start

  // The long name needs more than 125 pixels, so fitting must widen column 0.
  Feed(MakeLine(0x10, 1, ",1,Hall,Boiler room north wall, second floor"));  // kind DualCounter
  FlushDisplay();
  // Fitting runs a moment after the rows change, so the test polls for up to 3000 ms.
  EXPECT_TRUE(WaitFor([&] { return List().columnWidth(0) > 125; }, 3000)) << "fitted after a moment";
  const QAbstractItemView& view = List();
  EXPECT_GE(List().columnWidth(0), view.sizeHintForColumn(0));
  EXPECT_GE(List().columnWidth(1), view.sizeHintForColumn(1));
  EXPECT_GE(List().columnWidth(1), kindWidth);
  EXPECT_TRUE(Fitter().Fitting());

  frm->close();
  // While fitting is on, closing writes no ColumnWidths key, so the next start fits again from the
  // contents.
  EXPECT_EQ(WindowKey("ColumnWidths"), "(none)") << "fitted widths are fitted again at the next start";

  ShowWindow();
  // One resize made through the header turns fitting off for good.
  Header().resizeSection(2, 150);  // as a drag on the header does
  EXPECT_FALSE(Fitter().Fitting());
  Feed(MakeLine(0x10, 2, ",1,Hall,An even longer name that would need a wider first column"));
  FlushDisplay();
  // A fit requested directly still leaves the user's widths alone, so column 0 stays narrower than
  // its contents need.
  Fitter().Fit();
  const int firstWidth = List().columnWidth(0);
  EXPECT_LT(firstWidth, view.sizeHintForColumn(0)) << "user widths are kept";
  frm->close();
  // ColumnWidths is a comma-separated list that starts with column 0. Comparing four characters
  // assumes a three-digit width, for example 180 saved as "180,".
  EXPECT_EQ(WindowKey("ColumnWidths").substr(0, 4), std::to_string(firstWidth) + ",");
  Restart();
  // After the restart the saved widths are applied and fitting stays off.
  EXPECT_FALSE(Fitter().Fitting());
  EXPECT_EQ(List().columnWidth(0), firstWidth);
  EXPECT_EQ(List().columnWidth(2), 150);
}

TEST_F(MainWindowLayout, SortIndicatorFollowsTheClicksAndTheOrderIsRemembered) {
  Start();
  ShowWindow();
  EXPECT_TRUE(Header().isSortIndicatorShown());
  EXPECT_EQ(Header().sortIndicatorSection(), 0);
  EXPECT_EQ(Header().sortIndicatorOrder(), Qt::AscendingOrder);  // A to Z
  // A first click on Count sorts descending, so the largest count comes first.
  ClickHeader(SensorColumn::Count);
  EXPECT_EQ(Header().sortIndicatorSection(), 2);
  EXPECT_EQ(Header().sortIndicatorOrder(), Qt::DescendingOrder);  // largest first
  ClickHeader(SensorColumn::Age);
  EXPECT_EQ(Header().sortIndicatorSection(), 5);
  EXPECT_EQ(Header().sortIndicatorOrder(), Qt::DescendingOrder);  // longest silent first
  // A second click on the same column reverses its order.
  ClickHeader(SensorColumn::Age);
  EXPECT_EQ(Header().sortIndicatorOrder(), Qt::AscendingOrder);

  frm->close();
  Restart();
  // The column clicked last is the main key, and the column that was main before it becomes the
  // second key.
  const SortState& sorting = Sorting().Sorting();
  EXPECT_EQ(sorting.SortColumn, SensorColumn::Age);
  EXPECT_FALSE(sorting.SortReverse);
  EXPECT_EQ(sorting.SecondColumn, SensorColumn::Count);
  EXPECT_FALSE(sorting.SecondReverse);
  EXPECT_EQ(Header().sortIndicatorSection(), 5);
  EXPECT_EQ(Header().sortIndicatorOrder(), Qt::AscendingOrder);
}

TEST_F(MainWindowLayout, GeometrySplittersAndLogPaneComeBackInTheirOwnSection) {
  WriteIni("[Settings]\nLogRateSec=0\n[IP Addresses]\n1=10.0.0.5|1000\n");
  Start();
  ShowWindow();
  EXPECT_FALSE(Log().isVisible()) << "hidden at the first start";
  frm->setGeometry(40, 30, 760, 560);
  Part<QSplitter>("listTreeSplitter").setSizes({500, 260});
  Action("logPaneAction").trigger();
  ASSERT_TRUE(Log().isVisible());
  Part<QSplitter>("mainSplitter").setSizes({400, 150});
  const QList<int> listTree = Part<QSplitter>("listTreeSplitter").sizes();
  const QList<int> logSizes = Part<QSplitter>("mainSplitter").sizes();
  frm->close();

  const QString ini = IniText();
  // The sections written beforehand are kept as they were, and [Window] is appended after them.
  EXPECT_TRUE(ini.startsWith("[Settings]\nLogRateSec=0\n[IP Addresses]\n1=10.0.0.5|1000\n[Window]\n"))
      << ini.toStdString();
  EXPECT_EQ(WindowKey("LogPane"), "1");

  Restart();
  ShowWindow();
  EXPECT_EQ(frm->geometry().size(), QSize(760, 560));
  EXPECT_TRUE(Log().isVisible());
  EXPECT_TRUE(Action("logPaneAction").isChecked());
  EXPECT_EQ(Part<QSplitter>("listTreeSplitter").sizes(), listTree);
  // Only the log pane's height, at index 1, is compared.
  EXPECT_EQ(Part<QSplitter>("mainSplitter").sizes().value(1), logSizes[1]) << "the log pane's height";

  // hidden again, its height is still remembered for the next time it is opened
  Action("logPaneAction").trigger();
  frm->close();
  EXPECT_EQ(WindowKey("LogPane"), "0");
  const std::string kept = WindowKey("LogSizes");
  // The text after the first comma of LogSizes is the pane's height, and it is still written while
  // the pane is hidden.
  EXPECT_EQ(kept.substr(kept.find(',')), "," + std::to_string(logSizes[1]));
}

TEST_F(MainWindowLayout, AWindowSavedOnAScreenThatIsGoneOpensCentred) {
  // A position of 20000,20000 lies on no screen. The window then opens at 690 by 500, not at the
  // saved 800 by 600.
  WriteIni("[Window]\nLeft=20000\nTop=20000\nWidth=800\nHeight=600\n");
  Start();
  EXPECT_EQ(frm->size(), QSize(690, 500));
  EXPECT_NE(frm->geometry().topLeft(), QPoint(20000, 20000));
}

TEST_F(MainWindowLayout, AFolderThatRefusesTheWriteIsReportedAndTheWindowStillCloses) {
  Start();
  ShowWindow();
  QFile::remove(QString::fromStdString(IniPath()));
  // A folder in the INI's place makes saving fail on close. The window must still close, and
  // exactly one error must be reported, prefixed with the exception's class.
  ASSERT_TRUE(QDir().mkdir(QString::fromStdString(IniPath())));  // a folder in its place
  frm->close();
  EXPECT_FALSE(frm->isVisible());
  ASSERT_EQ(errors.Reported.size(), 1);
  EXPECT_TRUE(errors.Reported[0].startsWith("EIniFileException: ")) << errors.Reported[0].toStdString();
}

TEST_F(MainWindowLayout, ShortcutsForExitExportCopyAndHistory) {
  Start();
  EXPECT_EQ(Action("exitAction").shortcut(), QKeySequence("Ctrl+Q"));
  EXPECT_EQ(Action("exportAction").shortcut(), QKeySequence("Ctrl+E"));
  EXPECT_EQ(Action("historyAction").shortcut(), QKeySequence("F5"));
  EXPECT_EQ(Action("copyRowsAction").shortcut(), QKeySequence("Ctrl+C"));

  ShowWindow();
  Feed(MakeLine(0x10, 1, ",1,Hall,Tank \"A\""));
  Feed(MakeLine(0x11, 2, ",1,Hall,Boiler"));
  FlushDisplay();
  List().setFocus();
  List().selectAll();
  QTest::keyClick(&List(), Qt::Key_C, Qt::ControlModifier);
  // Text fields are quoted, and inner quotes are doubled, so Tank "A" becomes "Tank ""A""".
  // Numbers stay unquoted, and rows follow the list's A-to-Z order.
  EXPECT_EQ(QApplication::clipboard()->text(),
            "Sensor,Kind,Count,Duplicates,Run Avg,Age\n"
            "\"Boiler\",\"DualCounter\",1,0,0.00,0\n"
            "\"Tank \"\"A\"\"\",\"DualCounter\",1,0,0.00,0\n");

  int shown = 0;
  // Modal dialogs are counted here instead of being shown.
  dialogs.Modal = [&](QDialog&) { ++shown; };
  // Row 1 is Tank, so F5 opens Tank's history.
  List().setCurrentIndex(List().model()->index(1, 0));
  QTest::keyClick(&List(), Qt::Key_F5);
  EXPECT_EQ(shown, 1) << "history of the selected sensor";
  QTest::keyClick(frm.get(), Qt::Key_E, Qt::ControlModifier);
  EXPECT_EQ(shown, 2) << "export";
  QTest::keyClick(frm.get(), Qt::Key_Q, Qt::ControlModifier);
  EXPECT_FALSE(frm->isVisible()) << "exit";
}

TEST_F(MainWindowLayout, HeadersAndTheMarkExplainThemselves) {
  Start();
  QAbstractItemModel& shown = *List().model();
  for (int c = 0; c < SensorColumnCount; ++c)
    EXPECT_EQ(shown.headerData(c, Qt::Horizontal, Qt::ToolTipRole).toString(),
              QString::fromLatin1(ColumnToolTip(*ColumnAt(c))));
  Feed(MakeLine(0x10, 1, ",1,Hall,Marked"));    // DualCounter's marked type code
  Feed(MakeLine(0x11, 2, ",1,Hall,Unmarked"));  // and its unmarked one
  FlushDisplay();
  // Row 0 is Marked after sorting. Only its first column carries the mark's tooltip.
  EXPECT_EQ(shown.index(0, 0).data(Qt::ToolTipRole).toString(), QString::fromLatin1(MarkToolTip));
  EXPECT_TRUE(shown.index(1, 0).data(Qt::ToolTipRole).isNull());
  EXPECT_TRUE(shown.index(0, 2).data(Qt::ToolTipRole).isNull());
}

}  // namespace
