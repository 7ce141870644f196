// The main window driven as a user would: start-up, menus, the sensor list and its
// sorting, Clear All, By Entry, the log pane and the two timers.
#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMenu>
#include <QPrintDialog>
#include <QTcpServer>
#include <QPrinter>
#include <QPushButton>

#include "traffic/core/TrafficLog.h"
#include "MainWindowFixture.h"
#include "traffic/HistoryWindow.h"
#include "traffic/EntryChoiceDialog.h"
#include "toolkit/DateTime.h"
#include "traffic/core/SensorKinds.h"

using namespace traffic;

using namespace windowtest;

namespace {

// Collects each action's text in menu order; separators have empty text and so show up as empty
// strings in the expected lists.
QStringList Captions(const QMenu& menu) {
  QStringList texts;
  for (QAction* a : menu.actions()) texts << a->text();
  return texts;
}

// Formats a time as hh:nn:ss, the stamp the log pane puts before each message, so expected log
// lines can be built from the fake clock.
QString Time(toolkit::DateTime t) { return QString::fromStdString(toolkit::FormatDateTime("hh:nn:ss", t)); }

class MainWindowTest : public MainWindowFixture {};

TEST_F(MainWindowTest, StartsWithTableSizesRootsMenusAndTimers) {
  Start();
  const TableSizes sizes = ModelTableSizes();
  const QString t = Time(clock.Now()) + " ";
  // At start-up each table size is logged on its own line, all with the same stamp, and an empty
  // line follows the last one.
  EXPECT_EQ(LogLines(), (QStringList{t + "Reads Size: " + QString::number(sizes.Reads),
                                     t + "NdSerNo Size: " + QString::number(sizes.SerialIndexNodes),
                                     t + "Sensors Size: " + QString::number(sizes.Sensors),
                                     t + "Repeats Size: " + QString::number(sizes.Repeaters),
                                     t + "Entries Size: " + QString::number(sizes.Entries), ""}));

  EXPECT_EQ(frm->windowTitle(), "Traffic");
  // The tree has three roots; only the first and the third are checked by caption.
  ASSERT_EQ(Tree().model()->rowCount(), 3);
  EXPECT_EQ(TreeNode({0}).data().toString(), "Entry Points");
  EXPECT_EQ(TreeNode({2}).data().toString(), "Sensors");
  EXPECT_EQ(Caption(0), "Sensor");
  EXPECT_EQ(Caption(2), "Count");

  EXPECT_EQ(Menu("fileMenu").title(), "&File");
  EXPECT_EQ(Captions(Menu("fileMenu")),
            (QStringList{"&Export", "Re&port...", "", "&Open Capture...", "&Record...", "", "E&xit"}));
  EXPECT_EQ(Captions(Menu("editMenu")), (QStringList{"Clear &All", "&Find"}));
  EXPECT_EQ(Captions(Menu("viewMenu")), (QStringList{"&Log", "&By Entry...", "&Coverage", "&Walk Test...", "&Rates",
                                                     "&Natural Sort (Sensor 2 before Sensor 10)", "&Silent Sensors"}));
  EXPECT_EQ(Captions(Menu("connectMenu")), (QStringList{"&Open", "&Close"}));
  EXPECT_EQ(Captions(Menu("openMenu")), (QStringList{"&Serial", "TCP/IP"}));
  EXPECT_EQ(Captions(Menu("tcpMenu")), (QStringList{"Select TCP/IP", "127.0.0.1|1070"}));
  EXPECT_EQ(Captions(Menu("helpMenu")), (QStringList{"Contents", "Topic Search", "About"}));
  EXPECT_EQ(Captions(Menu("logMenu")), (QStringList{"Print", "Clear", "Select All", "Copy"}));
  // The fixed "Select TCP/IP" action is both bold and the tcp menu's default action.
  EXPECT_TRUE(Action("selectTcpAction").font().bold());
  EXPECT_EQ(Menu("tcpMenu").defaultAction(), &Action("selectTcpAction"));
  EXPECT_FALSE(Menu("closeMenu").isEnabled());
  EXPECT_FALSE(Action("byEntryAction").isEnabled());
  EXPECT_FALSE(Action("logPaneAction").isChecked());
  EXPECT_FALSE(Action("sensorListClearAction").isVisible());
  EXPECT_TRUE(Log().isHidden());

  EXPECT_TRUE(Timer("expiryTimer").isActive());
  EXPECT_EQ(Timer("expiryTimer").interval(), 1000);
  EXPECT_FALSE(Timer("logTimer").isActive());  // no settings file: LogRateSec 0
  EXPECT_TRUE(frm->LogFileName().empty());
  EXPECT_EQ(Links().LocalRelayPort(), 1070);
  EXPECT_GE(Kinds().Count(), 47);
}

TEST_F(MainWindowTest, ReadsSettingsOnceAndListsRememberedEndpoints) {
  // The settings file uses CR LF line endings; one remembered endpoint has a port that is not a
  // number and one contains '&'.
  WriteIni(
      "[Settings]\r\nDuplicateTimeSec=4\r\nDuplicateCRCCheck=0\r\nPoints2Average=3\r\n"
      "[IP Addresses]\r\n1=10.0.0.5|abc\r\n2=127.0.0.1|1070\r\n3=a&b|1\r\n");
  Start();
  EXPECT_EQ(frm->Core().DuplicateTimeSec, 4);
  EXPECT_FALSE(frm->Core().DuplicateCRCCheck);
  EXPECT_EQ(frm->Core().Points2Average, 3);
  // The fixed endpoint is listed a second time; an '&' stays a plain character.
  QStringList endpoints;
  // Each action's data holds the endpoint; the leading "Select TCP/IP" action has empty data.
  for (QAction* a : Menu("tcpMenu").actions()) endpoints << a->data().toString();
  EXPECT_EQ(endpoints, (QStringList{"", "127.0.0.1|1070", "10.0.0.5|abc", "127.0.0.1|1070", "a&b|1"}));
  // The text doubles the '&' so that Qt does not read it as a mnemonic marker, while the data
  // keeps the single one.
  EXPECT_EQ(Menu("tcpMenu").actions().last()->text(), "a&&b|1");
}

TEST_F(MainWindowTest, NewSensorsGetRowsCaptionsAndMarkImage) {
  Start();
  // The third argument adds entry number, entry point name and sensor name; the second line has
  // none, so it is shown by its serial number.
  Feed(MakeLine(0x10, 1, ",1,Hall,Tank"));  // mark 1
  Feed(MakeLine(0x11, 2));                  // mark 0, no name
  // Both captions carry totals: two sensors, and two readings summed over the Count column.
  EXPECT_EQ(Caption(0), "Sensor (2)");
  EXPECT_EQ(Caption(2), "Count (2)");
  QAbstractItemModel* m = List().model();
  ASSERT_EQ(m->rowCount(), 2);
  // The unnamed sensor's 16-digit serial sorts before "Tank" by caption.
  EXPECT_EQ(Column(0), (QStringList{"0000000000000002", "Tank"}));
  EXPECT_EQ(Column(1), (QStringList{"DualCounter", "DualCounter"}));
  EXPECT_EQ(Column(2), (QStringList{"1", "1"}));
  EXPECT_EQ(Column(4), (QStringList{"0.00", "0.00"}));
  EXPECT_EQ(Column(5), (QStringList{"0", "0"}));
  const QIcon unmarked = m->index(0, 0).data(Qt::DecorationRole).value<QIcon>();
  const QIcon marked = m->index(1, 0).data(Qt::DecorationRole).value<QIcon>();
  // Marked and unmarked sensors get different icons in the first column; other columns get none.
  EXPECT_NE(marked.cacheKey(), unmarked.cacheKey());
  EXPECT_TRUE(m->index(1, 1).data(Qt::DecorationRole).isNull());
  EXPECT_EQ(ListModel().RowOfSensor(0), 0);
  EXPECT_EQ(ListModel().RowOfSensor(1), 1);
  const QStringList log = LogLines();
  // A new entry point is logged with its number when its first reading arrives.
  EXPECT_TRUE(log.contains(Time(clock.Now()) + " Adding Entry 0"));
}

TEST_F(MainWindowTest, RowsWaitForTheFlushButNoLongerThanTheInterval) {
  Start();
  Feed(MakeLine(0x10, 7));
  FlushDisplay();
  clock.AdvanceSeconds(12);
  // The second reading of the same sensor comes 12 seconds after the first, after the display was
  // flushed.
  Feed(MakeLine(0x10, 7, "", 1));
  QAbstractItemModel* m = List().model();
  // The model is not updated at once; the count changes only when the next display refresh runs,
  // which must come within 1000 ms.
  EXPECT_EQ(m->index(0, 2).data().toString(), "1");  // not yet shown
  EXPECT_TRUE(WaitFor([&] { return m->index(0, 2).data().toString() == "2"; }, 1000));
  // With one gap of 12 s the running average is 12.00.
  EXPECT_EQ(m->index(0, 4).data().toString(), "12.00");
}

// Three sensors named so that two share a caption; gaps set their running averages.
class MainWindowSorting : public MainWindowTest {
 protected:
  void FeedSensors() {
    // Expected totals: Alpha has 3 readings (gaps 30 and 10, average 20), alpha has 2 (gap 40),
    // beta has 1 (average 0); Alpha has a different kind from the two others.
    Feed(MakeLine(0x10, 1, ",1,Hall,beta"));
    Feed(MakeLine(0x08, 2, ",1,Hall,Alpha"));
    Feed(MakeLine(0x10, 3, ",1,Hall,alpha"));
    clock.AdvanceSeconds(30);
    Feed(MakeLine(0x08, 2, ",1,Hall,Alpha", 1));  // Alpha: 2 readings, gap 30
    clock.AdvanceSeconds(10);
    Feed(MakeLine(0x10, 3, ",1,Hall,alpha", 1));  // alpha: 2 readings, gap 40
    Feed(MakeLine(0x08, 2, ",1,Hall,Alpha", 2));  // Alpha: 3 readings, gaps 30 and 10
  }
};

TEST_F(MainWindowSorting, StartsBySensorWithTiesBySmallestRunAvg) {
  Start();
  FeedSensors();
  // The default order compares captions without regard to case, so Alpha and alpha tie and the
  // smaller running average, 20 before 40, comes first.
  EXPECT_EQ(Column(0), (QStringList{"Alpha", "alpha", "beta"}));
  EXPECT_EQ(Column(4), (QStringList{"20.00", "40.00", "0.00"}));
}

TEST_F(MainWindowSorting, HeaderClicksFollowTheFirstClickDirectionsAndTieBreaker) {
  Start();
  ShowWindow();
  FeedSensors();
  ClickHeader(SensorColumn::Count);  // largest first
  EXPECT_EQ(Column(2), (QStringList{"3", "2", "1"}));
  ClickHeader(SensorColumn::Sensor);  // captions A to Z, ties by Count largest first
  EXPECT_EQ(Column(0), (QStringList{"Alpha", "alpha", "beta"}));
  EXPECT_EQ(Column(2), (QStringList{"3", "2", "1"}));
  // A second click on the same header reverses only the captions; the tie between Alpha and alpha
  // still puts the larger Count first.
  ClickHeader(SensorColumn::Sensor);  // only the captions reverse
  EXPECT_EQ(Column(0), (QStringList{"beta", "Alpha", "alpha"}));
  EXPECT_EQ(Column(2), (QStringList{"1", "3", "2"}));
  ClickHeader(SensorColumn::RunningAverage);  // smallest first
  EXPECT_EQ(Column(4), (QStringList{"0.00", "20.00", "40.00"}));
  ClickHeader(SensorColumn::Kind);
  // Sorting by Kind puts Alpha's 2CntRange before the two DualCounter rows.
  EXPECT_EQ(Column(1), (QStringList{"2CntRange", "DualCounter", "DualCounter"}));
  // The column sorted by before the Kind click becomes the tie-breaker.
  EXPECT_EQ(Sorting().Sorting().SecondColumn, SensorColumn::RunningAverage);
}

TEST_F(MainWindowSorting, FirstClickOnAgePutsTheLongestSilentOnTop) {
  Start();
  ShowWindow();
  Feed(MakeLine(0x10, 1, ",1,Hall,gone"));
  clock.AdvanceSeconds(1000);
  Feed(MakeLine(0x10, 2, ",1,Hall,old"));
  clock.AdvanceSeconds(300);
  Feed(MakeLine(0x10, 3, ",1,Hall,new"));
  // Times: gone at 0, old at 1000, new at 1300, now 1801; old is 801 s old and new 501 s.
  clock.AdvanceSeconds(501);  // "gone" is now 1801 s old and expires
  frm->Core().ExpiryTick();
  ClickHeader(SensorColumn::Age);
  // An expired sensor shows no age and counts as the oldest, so the first Age click, largest
  // first, puts it on top.
  EXPECT_EQ(Column(0), (QStringList{"gone", "old", "new"}));
  EXPECT_EQ(Column(5), (QStringList{"", "801", "501"}));
  ClickHeader(SensorColumn::Age);
  EXPECT_EQ(Column(0), (QStringList{"new", "old", "gone"}));
}

TEST_F(MainWindowSorting, ExpiryTickRewritesRunAvgAndAge) {
  WriteIni("[Settings]\r\nPoints2Average=8\r\n");
  Start();
  Feed(MakeLine(0x10, 1, ",1,Hall,once"));
  clock.AdvanceSeconds(40);
  frm->Core().ExpiryTick();
  // With one reading and no gap yet, the running average follows the 40 s since that reading.
  EXPECT_EQ(Column(4), (QStringList{"40.00"}));
  EXPECT_EQ(Column(5), (QStringList{"40"}));
}

// Two sensors share a caption, so Run Avg orders them; the ageing tick raises the one
// heard once above the other. Sorted by Sensor the rows stay where they are until the
// next reading re-sorts; sorted by Run Avg the tick itself re-sorts.
TEST_F(MainWindowSorting, AgeingTickReSortsOnlyWhenSortedByRunAvg) {
  WriteIni("[Settings]\r\nPoints2Average=8\r\n");
  Start();
  Feed(MakeLine(0x10, 1, ",1,Hall,Tank"));
  Feed(MakeLine(0x10, 2, ",1,Hall,Tank"));
  clock.AdvanceSeconds(10);
  Feed(MakeLine(0x10, 2, ",1,Hall,Tank", 1));
  // Sensor 1 was heard once (average 0) and sensor 2 twice, 10 s apart; the shared caption lets
  // the smaller average lead.
  EXPECT_EQ(Column(4), (QStringList{"0.00", "10.00"}));

  clock.AdvanceSeconds(90);
  for (int tick = 0; tick < 3; ++tick) {
    frm->Core().ExpiryTick();
    // Repeated ticks change neither the values nor the order, although 100 on top now breaks the
    // smallest-first tie rule.
    EXPECT_EQ(Column(4), (QStringList{"100.00", "20.00"})) << "tick " << tick;
    EXPECT_EQ(Column(5), (QStringList{"100", "90"}));
  }
  Feed(MakeLine(0x10, 3, ",1,Hall,Zed"));
  // A new reading re-sorts the whole list: the two Tank rows swap, and Zed follows by caption.
  EXPECT_EQ(Column(4), (QStringList{"20.00", "100.00", "0.00"}));

  ClickHeader(SensorColumn::RunningAverage);  // smallest first
  EXPECT_EQ(Column(4), (QStringList{"0.00", "20.00", "100.00"}));
  clock.AdvanceSeconds(1000);
  frm->Core().ExpiryTick();
  // 1000 s later Zed is 1000 s old and sensor 1 is 1100 s old; the tick re-sorts by running
  // average, smallest first.
  EXPECT_EQ(Column(4), (QStringList{"145.00", "1000.00", "1100.00"}));
  EXPECT_EQ(Column(0), (QStringList{"Tank", "Zed", "Tank"}));
}

TEST_F(MainWindowSorting, SelectingARowSelectsAndExpandsTheSensorNode) {
  Start();
  FeedSensors();
  FlushDisplay();
  // Row 2 is beta, the first sensor fed; FlushDisplay before this makes sure the rows are in the
  // model.
  List().setCurrentIndex(List().model()->index(2, 0));  // "beta", sensor 0
  const QModelIndex node = TreeNode({2, 0});
  ASSERT_TRUE(node.isValid());
  EXPECT_EQ(Tree().selectionModel()->selectedIndexes(), QModelIndexList{node});
  EXPECT_TRUE(Tree().isExpanded(node));
  // The sensor node under the Sensors root and its first child are both expanded.
  EXPECT_TRUE(Tree().isExpanded(TreeNode({2, 0, 0})));
}

TEST_F(MainWindowSorting, HistoryShowsTheSelectedSensorOnlyWhenARowIsSelected) {
  Start();
  FeedSensors();
  int shown = 0;
  QDialog* dialog = nullptr;
  // The hook stands in for running a modal dialog, so the test can count and inspect what the
  // window would show.
  dialogs.Modal = [&](QDialog& d) {
    ++shown;
    dialog = &d;
  };
  Action("historyAction").trigger();
  // With no current row in the list, the history action shows nothing.
  EXPECT_EQ(shown, 0);
  FlushDisplay();
  List().setCurrentIndex(List().model()->index(0, 0));  // "Alpha"
  Action("historyAction").trigger();
  ASSERT_EQ(shown, 1);
  auto* hist = qobject_cast<HistoryWindow*>(dialog);
  ASSERT_NE(hist, nullptr);
  EXPECT_EQ(hist->findChild<QLineEdit*>("sensorName")->text(), "Alpha");
}

TEST_F(MainWindowSorting, ClearAllEmptiesListAndTreeButKeepsCaptionsAndLog) {
  Start();
  FeedSensors();
  // The interval is changed first, so that resetting it to 1000 is visible.
  Timer("expiryTimer").setInterval(3000);
  const int logLines = LogLines().size();
  Action("clearAllAction").trigger();
  EXPECT_EQ(model->SensorCount, 0);
  EXPECT_EQ(List().model()->rowCount(), 0);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(Tree().model()->rowCount(TreeNode({i})), 0);
  EXPECT_EQ(Caption(0), "Sensor (3)");
  // The captions keep the last totals, 3 sensors and 6 readings (3+2+1), until the next reading
  // rewrites them.
  EXPECT_EQ(Caption(2), "Count (6)");
  EXPECT_EQ(Timer("expiryTimer").interval(), 1000);
  // Clear All does not write to the log.
  EXPECT_EQ(LogLines().size(), logLines);
  Feed(MakeLine(0x10, 9));
  // The first new sensor replaces the kept totals.
  EXPECT_EQ(Caption(0), "Sensor (1)");
}

TEST_F(MainWindowTest, ExpiryPeriodTriplesAboveHundredSensors) {
  Start();
  // 101 sensors are one more than a hundred, which triples the expiry period from 1000 to 3000 ms.
  for (uint32_t s = 1; s <= 101; ++s) Feed(MakeLine(0x10, s));
  EXPECT_EQ(Timer("expiryTimer").interval(), 3000);
  Action("clearAllAction").trigger();
  EXPECT_EQ(Timer("expiryTimer").interval(), 1000);
}

class MainWindowByEntry : public MainWindowTest {
 protected:
  void FeedTwoEntries() {
    // Two entry points: 1 named Lobby and 2 named Hall.
    Feed(MakeLine(0x10, 1, ",1,Lobby,a"));
    Feed(MakeLine(0x10, 2, ",2,Hall,b"));
  }

  // Runs act on the next modal window of type T (a dialog just closed may still be
  // the active one for a moment).
  template <typename T>
  static void WhenModalOf(std::function<void(T*)> act) {
    // The modal dialog blocks the caller inside its own event loop, so a heap timer polls every 5
    // ms from within that loop; it stops and deletes itself after acting once on a visible modal
    // widget of type T.
    auto* poll = new QTimer;
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, [poll, act] {
      auto* modal = qobject_cast<T*>(QApplication::activeModalWidget());
      if (!modal || !modal->isVisible()) return;
      poll->stop();
      poll->deleteLater();
      act(modal);
    });
    poll->start();
  }

  // Picks name in the entry dialog and leaves it with button; the confirmation, when
  // one comes, is answered with answer ("" when none is expected) and its text kept.
  void ChooseEntry(const QString& name, const char* button, const QString& answer = {}) {
    // The poll is armed before the action is triggered, because the trigger does not return until
    // the entry dialog closes.
    WhenModalOf<EntryChoiceDialog>([=, this](EntryChoiceDialog* dialog) {
      auto* label = dialog->findChild<QLabel*>("entriesLabel");
      EXPECT_EQ(label ? label->text() : "", "Show only readings from entry point:");
      dialog->findChild<QComboBox*>("entries")->setCurrentText(name);
      if (!answer.isEmpty()) {
        // The confirmation handler is armed before the button click, which opens the box modally.
        WhenModalOf<QMessageBox>([=, this](QMessageBox* box) {
          question = box->text();
          for (QAbstractButton* b : box->buttons())
            if (b->text() == answer) b->click();
        });
      }
      dialog->findChild<QPushButton*>(button)->click();
    });
    Action("byEntryAction").trigger();
  }

  // Text of the last confirmation answered; a call that gets no confirmation leaves the previous
  // text here.
  QString question;
};

TEST_F(MainWindowByEntry, AConfirmedChoiceSetsTheFilterShowsItAndClearsTables) {
  Start();
  FeedTwoEntries();
  ASSERT_TRUE(Action("byEntryAction").isEnabled());
  ChooseEntry("Lobby", "okButton", "Clear and Filter");
  EXPECT_TRUE(question.startsWith("Show only readings from entry point \"Lobby\"?")) << question.toStdString();
  EXPECT_TRUE(question.contains("2 sensors")) << question.toStdString();
  // The filter takes effect only after the confirmation; Clear All then empties the sensor tables.
  EXPECT_EQ(frm->Core().EntryFilter, "Lobby");
  EXPECT_EQ(StatusText(), "Only entry point: Lobby");
  EXPECT_EQ(frm->windowTitle(), "Traffic (only entry point Lobby)");
  EXPECT_EQ(model->SensorCount, 0);
  EXPECT_TRUE(Action("byEntryAction").isEnabled());  // stays enabled after Clear All
  Feed(MakeLine(0x10, 3, ",2,Hall,c"));
  Feed(MakeLine(0x10, 4, ",1,lobby,d"));  // names compare case-sensitively
  EXPECT_EQ(model->SensorCount, 0);
  Feed(MakeLine(0x10, 5, ",1,Lobby,e"));
  EXPECT_EQ(model->SensorCount, 1);

  // back to all entry points: asked again, then title and status lose the filter
  ChooseEntry("-- All --", "okButton", "Clear and Filter");
  EXPECT_TRUE(question.startsWith("Show readings from all entry points again?")) << question.toStdString();
  EXPECT_EQ(frm->Core().EntryFilter, "");
  EXPECT_EQ(StatusText(), "");
  EXPECT_EQ(frm->windowTitle(), "Traffic");
  EXPECT_EQ(model->SensorCount, 0);
}

TEST_F(MainWindowByEntry, CancelAnywhereOrTheSameChoiceChangesNothing) {
  Start();
  FeedTwoEntries();
  struct Case {
    const char* what;
    QString name;
    const char* button;
    QString answer;
  };
  // Each case starts from no filter with two sensors; in the third case "-- All --" is already the
  // filter, so no confirmation is expected.
  const Case cases[] = {
      {"Cancel in the dialog", "Hall", "cancelButton", {}},
      {"Cancel in the confirmation", "Hall", "okButton", "Cancel"},
      {"OK on the filter already set", "-- All --", "okButton", {}},
  };
  for (const Case& k : cases) {
    ChooseEntry(k.name, k.button, k.answer);
    EXPECT_EQ(frm->Core().EntryFilter, "") << k.what;
    EXPECT_EQ(StatusText(), "") << k.what;
    EXPECT_EQ(frm->windowTitle(), "Traffic") << k.what;
    EXPECT_EQ(model->SensorCount, 2) << k.what;
    EXPECT_EQ(Column(0).size(), 2) << k.what;
  }
}

// Clear All empties the entry names; an open link's name is still offered, and with no
// sensor to clear the choice applies without a question.
TEST_F(MainWindowByEntry, WithNothingToClearTheChoiceAppliesWithoutAsking) {
  // A local listener on a system-chosen port gives the TCP link somewhere to connect, and its name
  // then appears among the entry choices.
  QTcpServer receiver;
  ASSERT_TRUE(receiver.listen(QHostAddress::LocalHost));
  Start();
  FeedTwoEntries();
  Action("clearAllAction").trigger();
  const std::string link = "TCP/IP: 127.0.0.1|" + std::to_string(receiver.serverPort());
  dialogs.Tcp = [&] { return TcpChoice{"127.0.0.1", std::to_string(receiver.serverPort())}; };
  Action("selectTcpAction").trigger();
  // The window title names the link once it is open.
  ASSERT_TRUE(QTest::qWaitFor([&] { return frm->windowTitle().contains("TCP/IP"); }));
  // After Clear All no sensor remains to clear, so no answer is armed for a confirmation.
  ChooseEntry(QString::fromStdString(link), "okButton");  // no confirmation expected
  EXPECT_EQ(frm->Core().EntryFilter, link);
  EXPECT_EQ(StatusText(), QString::fromStdString("Only entry point: " + link));
}

TEST_F(MainWindowTest, LogPaneShowsNewestFirstAndItsCommandsWork) {
  Start();
  Action("clearLogAction").trigger();
  EXPECT_TRUE(LogLines().isEmpty());
  Log().AddMessage("first");
  clock.AdvanceSeconds(1);
  // An empty message is shown as an empty line without a time stamp.
  Log().AddMessage("");
  Log().AddMessage("third");
  const QString t0 = Time(clock.Now() - 1 / toolkit::SecondsPerDay), t1 = Time(clock.Now());
  // The newest line is at the top.
  EXPECT_EQ(LogLines(), (QStringList{t1 + " third", "", t0 + " first"}));

  Action("logPaneAction").trigger();
  EXPECT_TRUE(Action("logPaneAction").isChecked());
  EXPECT_FALSE(Log().isHidden());
  Action("logPaneAction").trigger();
  EXPECT_TRUE(Log().isHidden());

  Action("selectAllLogAction").trigger();
  Action("copyLogAction").trigger();
  // Select All and Copy put every line on the clipboard, joined by newlines.
  EXPECT_EQ(QApplication::clipboard()->text(), LogLines().join("\n"));

  Action("clearLogAction").trigger();
  EXPECT_TRUE(LogLines().isEmpty());
  Log().AddMessage("again");
  // After Clear only the new line remains, without the blank line written at start-up.
  EXPECT_EQ(LogLines(), QStringList{t1 + " again"});
}

TEST_F(MainWindowTest, PrintsTheLogToAPdfThroughThePrintDialog) {
  Start();
  Log().AddMessage("printed line");
  const QString pdf = dir.path() + "/log.pdf";
  bool sawPrintDialog = false;
  // The hook sets PDF output to a file and accepts the print dialog in place of the user.
  dialogs.Modal = [&](QDialog& d) {
    auto* print = qobject_cast<QPrintDialog*>(&d);
    sawPrintDialog = print != nullptr;
    if (!print) return;
    print->printer()->setOutputFormat(QPrinter::PdfFormat);
    print->printer()->setOutputFileName(pdf);
    d.setResult(QDialog::Accepted);
  };
  Action("printLogAction").trigger();
  EXPECT_TRUE(sawPrintDialog);
  QFile file(pdf);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  // The file is checked only by the PDF signature at its start.
  EXPECT_TRUE(file.read(5) == "%PDF-");

  QPrinter printer;
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(dir.path() + "/log2.pdf");
  Log().Print(printer);
  // Printing also names the document "Traffic Log " with the current time.
  EXPECT_EQ(printer.docName(), "Traffic Log " + Time(clock.Now()));
}

TEST_F(MainWindowTest, CancellingTheRealPrintDialogPrintsNothing) {
  Start();
  // With no dialog hooks the window opens a real print dialog, so the test rejects it through
  // WhenModal.
  frm->SetDialogs(nullptr);  // the window's own
  bool sawDialog = false;
  WhenModal([&](QWidget* w) {
    sawDialog = qobject_cast<QPrintDialog*>(w) != nullptr;
    static_cast<QDialog*>(w)->reject();
  });
  Action("printLogAction").trigger();
  EXPECT_TRUE(sawDialog);
}

TEST_F(MainWindowTest, LogTimerWritesTheRunsLogFile) {
  WriteIni("[Settings]\r\nLogRateSec=1\r\n");
  {
    // An existing run log numbered 03 makes the next run use number 04.
    QFile old(dir.path() + "/Traffic_03.LOG");
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
  }
  Start();
  // LogRateSec=1 starts the log timer at 1000 ms.
  EXPECT_EQ(Timer("logTimer").interval(), 1000);
  EXPECT_TRUE(Timer("logTimer").isActive());
  EXPECT_EQ(frm->LogFileName(), Folder() + "Traffic_04.LOG");
  Feed(MakeLine(0x10, 1, ",1,Hall,Tank"));
  QFile log(QString::fromStdString(frm->LogFileName()));
  // The timer writes the file; up to 3000 ms are allowed for the first write.
  EXPECT_TRUE(WaitFor([&] { return log.exists() && log.size() > 0; }, 3000));
  ASSERT_TRUE(log.open(QIODevice::ReadOnly));
  const QList<QByteArray> lines = log.readAll().split('\n');
  ASSERT_GE(lines.size(), 2);
  // The file's lines end with CR LF, so after splitting at '\n' the header line keeps its '\r'.
  EXPECT_EQ(lines[0], QByteArray(LogHeaderText) + "\r");
  EXPECT_TRUE(lines[1].contains("Tank"));
}

}  // namespace
