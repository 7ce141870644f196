// The walk test window: readings driven into a live main window ring, flash the walked
// sensor's row with its path, count per path and minute and go into the walk's file.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include "MainWindowFixture.h"
#include "MakeReading.h"
#include "SilentTrafficView.h"
#include "traffic/WalkTestWindow.h"
#include "traffic/core/SensorKinds.h"
#include "traffic/core/TrafficCore.h"

using namespace traffic;
using windowtest::MakeLine;

namespace {

// Counts each Ring call and does nothing else, so a test can compare Rings with the number of
// receptions of walked sensors.
struct CountingChime : WalkChime {
  int Rings = 0;
  void Ring() override { ++Rings; }
};

// Reads the whole file as Latin-1 text. A file that cannot be opened gives an empty string, so an
// unwritten walk file compares as empty instead of stopping the test.
QString FileText(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()) : QString();
}

// Gathers the text of every QLabel child with the given object name, in the order findChildren
// returns them. One call thus yields all path captions, or all path figures, of the window.
QStringList Texts(const QWidget& window, const char* name) {
  QStringList texts;
  for (const QLabel* label : window.findChildren<QLabel*>(name)) texts << label->text();
  return texts;
}

class WalkTestWindowTest : public windowtest::MainWindowFixture {
 protected:
  // The walk window is found by its object name through the fixture's Part, so every helper below
  // works on the one window the main window owns.
  WalkTestWindow& Walk() { return Part<WalkTestWindow>("walkTestWindow"); }
  template <typename T>
  T& WalkPart(const char* name) {
    return *Walk().findChild<T*>(name);
  }
  // A top-level row of the walked sensors tree. The tests read column 0 as the name, 1 as the
  // serial number, 2 as the path, 3 as the last time and 5 as the count of receptions.
  QTreeWidgetItem& Row(int i) { return *WalkPart<QTreeWidget>("walkedSensors").topLevelItem(i); }
  QString Status() { return WalkPart<QLabel>("walkStatus").text(); }
  // Runs act on the next modal widget of type T as soon as one is shown.
  template <typename T>
  static void WhenModalOf(std::function<void(T*)> act) {
    // qobject_cast filters by type: a modal widget of another type is passed over and act is not
    // run for it.
    windowtest::WhenModal([act](QWidget* modal) {
      if (auto* box = qobject_cast<T*>(modal)) act(box);
    });
  }
  // Text of the last message box the answer helper handled, so the closing test can check the
  // question that was asked.
  QString question;
  void Select(int shownRow) {
    // Fed lines reach the list only once the display is flushed. Without this the index could
    // point at a row that is not shown yet.
    FlushDisplay();
    // Select adds to the current selection rather than replacing it, so two calls leave two rows
    // selected. Rows selects the whole row.
    List().selectionModel()->select(List().model()->index(shownRow, 0),
                                    QItemSelectionModel::Select | QItemSelectionModel::Rows);
  }
};

}  // namespace

TEST_F(WalkTestWindowTest, ReceptionsOfTheSelectedSensorRingFlashCountAndAreWritten) {
  Start();
  Feed(MakeLine(0x10, 1, ",3,Hall,Tank"));
  Feed(MakeLine(0x10, 2, ",3,Hall,Pump"));
  // Tank was fed first, so it is Sensors[0]. The list sorts by name, so shown row 0 is Pump and
  // row 1 is Tank.
  const int64_t tank = model->Sensors[0].SerialNumber;
  Select(0);  // sorted by name: Pump, Tank
  Select(1);
  Action("walkTestAction").trigger();
  ASSERT_TRUE(Walk().isVisible());
  // With both rows selected, the window opens with both serial numbers in the order the list shows
  // them: Pump first, then Tank.
  EXPECT_EQ(WalkPart<QLineEdit>("serialNumbers").text().toStdString(),
            SerialNumbersText({model->Sensors[1].SerialNumber, tank}));
  // Narrows the walk to Tank alone, so the Pump reading below must neither ring nor be written.
  WalkPart<QLineEdit>("serialNumbers").setText(QString::fromStdString(SerialNumberText(tank)));
  const QString path = dir.filePath("walk.csv");
  WalkPart<QLineEdit>("walkFile").setText(path);
  CountingChime chime;
  Walk().SetChime(&chime);
  QTest::mouseClick(&WalkPart<QPushButton>("startButton"), Qt::LeftButton);
  ASSERT_TRUE(Walk().Walking());
  EXPECT_EQ(WalkPart<QPushButton>("startButton").text(), "&Stop");
  EXPECT_FALSE(WalkPart<QLineEdit>("serialNumbers").isEnabled());
  EXPECT_EQ(Row(0).text(1).toStdString(), SerialNumberText(tank));

  // The two-letter prefix picks the path. "aa" readings are counted under "Hall via a" and "bb"
  // readings under "Hall via b".
  Feed("aa" + MakeLine(0x10, 1, ",3,Hall,Tank"));
  // Each 20-second step gives the times 10:00:00, 10:00:20 and 10:00:40 that the file and row 0
  // show below.
  clock.AdvanceSeconds(20);
  Feed("aa" + MakeLine(0x10, 1, ",3,Hall,Tank", 1));
  Feed(MakeLine(0x10, 2, ",3,Hall,Pump"));  // not walked
  clock.AdvanceSeconds(20);
  Feed("bb" + MakeLine(0x10, 1, ",3,Hall,Tank", 2));
  // Three Tank receptions ring three times. The Pump reading does not ring.
  EXPECT_EQ(chime.Rings, 3);
  EXPECT_EQ(Texts(Walk(), "pathCaption"), (QStringList{"Hall via a", "Hall via b"}));
  // Path a had two receptions in the minute and path b had one.
  EXPECT_EQ(Texts(Walk(), "pathFigure"), (QStringList{"2", "1"}));
  EXPECT_EQ(Row(0).text(0), "Tank");
  EXPECT_EQ(Row(0).text(2), "Hall via b");
  EXPECT_EQ(Row(0).text(3), "10:00:40");
  EXPECT_EQ(Row(0).text(5), "3");
  // The row is painted on a reception and cleared later. WaitFor runs the event loop until the
  // brush is gone.
  EXPECT_TRUE(Row(0).background(0).style() != Qt::NoBrush) << "the row flashes";
  EXPECT_TRUE(windowtest::WaitFor([&] { return Row(0).background(0).style() == Qt::NoBrush; }));

  const QString tankText = QString::fromStdString(SerialNumberText(tank));
  // A header, then one quoted CRLF row per reception. The last column counts per path: a gives 1
  // and then 2, and b starts again at 1.
  EXPECT_EQ(FileText(path),
            "Time,Serial,Name,Entry,Repeater,Count\r\n"
            "\"2026/12/16 10:00:00\",\"" +
                tankText +
                "\",\"Tank\",\"Hall\",\"a\",1\r\n"
                "\"2026/12/16 10:00:20\",\"" +
                tankText +
                "\",\"Tank\",\"Hall\",\"a\",2\r\n"
                "\"2026/12/16 10:00:40\",\"" +
                tankText + "\",\"Tank\",\"Hall\",\"b\",1\r\n");
  EXPECT_EQ(Status(), "Walking 1 sensor: 3 receptions written to " + path + ".");

  // The figures fall as the minute passes without receptions.
  clock.AdvanceSeconds(50);
  // ShowCounts is called directly rather than waiting for the timer. The clock is now at 10:01:30.
  // The two path-a receptions are 90 and 70 seconds old, and the path-b one is 50 seconds old, so
  // only b still counts: figures 0 and 1.
  Walk().ShowCounts();
  EXPECT_EQ(Texts(Walk(), "pathFigure"), (QStringList{"0", "1"}));
  EXPECT_TRUE(Part<QTimer>("countTimer").isActive());

  // Closing stops the walk. The status keeps the number written, and a later reading does not
  // ring.
  Walk().close();  // closing ends the walk
  EXPECT_FALSE(Walk().Walking());
  EXPECT_EQ(Status(), "Walk ended: 3 receptions written to " + path + ".");
  Feed("aa" + MakeLine(0x10, 1, ",3,Hall,Tank", 3));
  EXPECT_EQ(chime.Rings, 3);
}

TEST_F(WalkTestWindowTest, TypedSerialNumbersAreCheckedBeforeAnyFileIsAsked) {
  Start();
  Action("walkTestAction").trigger();
  WalkPart<QLineEdit>("walkFile").setText(dir.filePath("walk.csv"));
  // "12" parses as a serial number and "Tank" does not. The status names the first bad entry, and
  // no walk starts.
  WalkPart<QLineEdit>("serialNumbers").setText("12, Tank");
  QTest::mouseClick(&WalkPart<QPushButton>("startButton"), Qt::LeftButton);
  EXPECT_FALSE(Walk().Walking());
  EXPECT_TRUE(Status().startsWith("Not a serial number: Tank.")) << Status().toStdString();
  WalkPart<QLineEdit>("serialNumbers").clear();
  QTest::mouseClick(&WalkPart<QPushButton>("startButton"), Qt::LeftButton);
  EXPECT_FALSE(Walk().Walking());
  EXPECT_TRUE(Status().startsWith("Select the sensors to walk")) << Status().toStdString();
  // Both refusals happen before the walk file is opened, so no file exists afterwards.
  EXPECT_FALSE(QFile::exists(dir.filePath("walk.csv")));
}

// Traffic closing with a walk not on disk asks the walk window's question first.
TEST_F(WalkTestWindowTest, ClosingTrafficAsksForTheReceptionsNotWritten) {
  Start();
  // The main window is shown so that frm->close() goes through the real close path that asks the
  // walk window first.
  ShowWindow();
  Feed(MakeLine(0x10, 1, ",3,Hall,Tank"));
  Action("walkTestAction").trigger();
  WalkPart<QLineEdit>("serialNumbers")
      .setText(QString::fromStdString(SerialNumberText(model->Sensors[0].SerialNumber)));
  // The folder "stick" does not exist in the temporary directory, so writing fails and the
  // reception stays unwritten.
  WalkPart<QLineEdit>("walkFile").setText(dir.filePath("stick/walk.csv"));
  Walk().Start();
  Feed(MakeLine(0x10, 1, ",3,Hall,Tank", 1));
  ASSERT_TRUE(Walk().Walking());
  // Sets up a one-shot handler for the next message box. It records the box's text and clicks the
  // button whose text matches.
  auto answer = [this](const QString& button) {
    WhenModalOf<QMessageBox>([this, button](QMessageBox* box) {
      question = box->text();
      for (QAbstractButton* b : box->buttons())
        if (b->text() == button) b->click();
    });
  };
  // Cancel refuses the main window's close and leaves the walk running.
  answer("Cancel");
  EXPECT_FALSE(frm->close());
  EXPECT_EQ(question, "1 reception of the walk could not be written to " + dir.filePath("stick/walk.csv") +
                          ". Save the walk in another file?");
  EXPECT_TRUE(Walk().Walking());
  // Discard drops the unwritten reception, so the close goes through.
  answer("Discard");
  EXPECT_TRUE(frm->close());
}

namespace {
// A walk window on its own: the core reports stored receptions straight to it, and
// the save dialog answers from a list.
class AnsweredWalk : public WalkTestWindow {
 public:
  using WalkTestWindow::WalkTestWindow;
  // Each AskFile call takes the front answer. A nullopt answer counts as asked and cancelled. An
  // empty list also gives nullopt but does not raise Asked.
  std::vector<std::optional<std::string>> Answers;
  int Asked = 0;
  std::vector<UnsavedChoice> Choices;  // Cancel once they run out
  using WalkTestWindow::UnsavedChoice;

 protected:
  // Takes the front choice. With none left it answers Cancel, so a question the test did not
  // expect keeps the window open.
  UnsavedChoice AskUnsaved() override {
    if (Choices.empty()) return UnsavedChoice::Cancel;
    const UnsavedChoice choice = Choices.front();
    Choices.erase(Choices.begin());
    return choice;
  }
  std::optional<std::string> AskFile(const QString&) override {
    if (Answers.empty()) return std::nullopt;
    std::optional<std::string> answer = Answers.front();
    Answers.erase(Answers.begin());
    ++Asked;
    return answer;
  }
};

struct ForwardingView : SilentTrafficView {
  WalkTestWindow* Window = nullptr;
  // Passes each stored reception straight to the walk window, so core.ApplyReading reaches it
  // without a main window.
  void ReceptionStored(int32_t read) override { Window->OnReception(read); }
};

// A walk window that a core feeds through its view, at a fixed time.
struct WalkTestWindowFile : ::testing::Test {
  QTemporaryDir dir;
  // Members are built in declaration order. The model and view exist before the core and the walk,
  // which are constructed with references to them.
  std::unique_ptr<TrafficModel> model = TrafficModel::Create();
  ForwardingView view;
  // A fixed clock set to 2026-12-16 10:00:00, so the times written are known in advance.
  toolkit::ManualClock clock{toolkit::EncodeDateTime(2026, 12, 16, 10, 0, 0)};
  TrafficCore core{*model, view, clock};
  AnsweredWalk walk{*model, clock};
  // The view is built before the walk, so its pointer is set here, after every member exists.
  WalkTestWindowFile() { view.Window = &walk; }
};
}  // namespace

TEST_F(WalkTestWindowFile, AFileThatFailsIsShownAndTheWholeWalkGoesToAnotherOne) {
  CountingChime chime;
  walk.SetChime(&chime);
  walk.findChild<QLineEdit*>("serialNumbers")->setText("7");

  // The walk file field is empty, so Start asks for a file. The nullopt answer cancels, and no
  // walk starts.
  walk.Answers = {std::nullopt};  // no file given: asked, cancelled, no walk
  walk.Start();
  EXPECT_EQ(walk.Asked, 1);
  EXPECT_FALSE(walk.Walking());

  const std::string pulled = dir.filePath("stick/walk.csv").toStdString();
  // This path lies in a missing folder. Start takes it into the walk file field and walks anyway,
  // and the status reports that the file cannot be written.
  walk.Answers = {pulled};
  walk.Start();
  ASSERT_TRUE(walk.Walking());
  EXPECT_EQ(walk.findChild<QLineEdit*>("walkFile")->text().toStdString(), pulled);
  auto status = [&] { return walk.findChild<QLabel*>("walkStatus")->text().toStdString(); };
  EXPECT_NE(status().find("Unable to write walk file " + pulled), std::string::npos) << status();

  core.ApplyReading(MakeReading(7, 3, 'a', 1, "Hall", "Tank"));
  // Sensor 8 is not in the serial numbers field, so only the two readings from sensor 7 ring and
  // are kept unwritten.
  core.ApplyReading(MakeReading(8, 3, 'a', 2, "Hall"));
  core.ApplyReading(MakeReading(7, 3, 'a', 3, "Hall"));
  EXPECT_EQ(chime.Rings, 2) << "a failing file stops nothing";
  EXPECT_NE(status().find("The 2 rows not written are kept"), std::string::npos) << status();

  const std::string other = dir.filePath("walk.csv").toStdString();
  walk.Answers = {other};
  // Save As writes every kept row to the new file, so the status counts both receptions as written
  // there.
  QTest::mouseClick(walk.findChild<QPushButton*>("saveAsButton"), Qt::LeftButton);
  EXPECT_EQ(status(), "Walking 1 sensor: 2 receptions written to " + other + ".");
  // SkipEmptyParts drops the empty piece after the final CRLF, leaving the header and two rows.
  const QStringList lines = FileText(QString::fromStdString(other)).split("\r\n", Qt::SkipEmptyParts);
  ASSERT_EQ(lines.size(), 3);
  EXPECT_TRUE(lines[1].endsWith(",\"Tank\",\"Hall\",\"a\",1"));
  EXPECT_TRUE(lines[2].endsWith(",\"Tank\",\"Hall\",\"a\",2"));
}

// Receptions that are not on disk go nowhere unasked: closing asks to save them in
// another file, to discard them or to stay.
TEST_F(WalkTestWindowFile, ClosingWithReceptionsNotWrittenAsksWhatBecomesOfThem) {
  using Choice = AnsweredWalk::UnsavedChoice;
  walk.findChild<QLineEdit*>("serialNumbers")->setText("7");
  walk.findChild<QLineEdit*>("walkFile")->setText(dir.filePath("stick/walk.csv"));
  walk.show();
  walk.Start();
  core.ApplyReading(MakeReading(7, 3, 'a', 1, "Hall", "Tank"));
  core.ApplyReading(MakeReading(7, 3, 'a', 2, "Hall"));

  // Cancel, and Save with its file dialog cancelled then Cancel: the walk goes on.
  walk.Choices = {Choice::Cancel, Choice::Save, Choice::Cancel};
  EXPECT_FALSE(walk.close());
  EXPECT_FALSE(walk.close());
  EXPECT_TRUE(walk.isVisible());
  EXPECT_TRUE(walk.Walking());
  // Choices is now empty, so the Escape question is answered Cancel and the window stays.
  QTest::keyClick(&walk, Qt::Key_Escape);  // Esc asks the same
  EXPECT_TRUE(walk.isVisible());

  // Saved in another file: every reception is there and the window closes.
  const QString other = dir.filePath("walk.csv");
  walk.Choices = {Choice::Save};
  walk.Answers = {other.toStdString()};
  EXPECT_TRUE(walk.close());
  EXPECT_FALSE(walk.Walking());
  // The header and two receptions give three CRLFs.
  EXPECT_EQ(FileText(other).count("\r\n"), 3) << "the header and both receptions";
  EXPECT_TRUE(walk.MayClose()) << "nothing left to ask about";

  // A new walk that fails; starting another one, or closing, asks first.
  walk.show();
  walk.findChild<QLineEdit*>("walkFile")->setText(dir.filePath("stick/again.csv"));
  walk.Start();
  core.ApplyReading(MakeReading(7, 3, 'a', 3, "Hall"));
  // The failed walk is stopped with its reception still unwritten, so the next Start must ask
  // first.
  walk.Stop();
  walk.Choices = {Choice::Cancel};
  // Cancel keeps the unsaved walk and starts no new one.
  walk.Start();
  EXPECT_FALSE(walk.Walking()) << "cancelled: the unsaved walk stays";
  walk.Choices = {Choice::Discard};
  EXPECT_TRUE(walk.close());
  EXPECT_TRUE(walk.MayClose()) << "discarded on purpose";
}
