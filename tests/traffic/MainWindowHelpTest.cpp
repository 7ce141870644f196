// The monitor's help: Help > Contents and Topic Search open the help window beside the
// monitor, F1 opens the place of the control, menu item or dialog that has the keyboard,
// and every help context the windows carry has its place in the compiled-in pages.
#include <QDialog>
#include <QLineEdit>
#include <QSpinBox>
#include <QTabWidget>
#include <QTreeView>

#include "HelpContextChecks.h"
#include "MainWindowFixture.h"
#include "helpview/ContextHelp.h"
#include "helpview/HelpWindow.h"
#include "helpview/core/HelpCheck.h"
#include "toolkit/Version.h"
#include "traffic/AboutDialog.h"
#include "traffic/SerialDialog.h"

using namespace windowtest;

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& text, std::ostream* os) { *os << text.toStdString(); }
QT_END_NAMESPACE

namespace {

class MainWindowHelpTest : public MainWindowFixture {
 protected:
  helpview::HelpWindow& Help() const { return Part<helpview::HelpWindow>("helpWindow"); }
};

TEST_F(MainWindowHelpTest, EveryHelpContextOfTheWindowsHasItsPlaceInThePages) {
  Start();
  Action("helpContentsAction").trigger();
  const helpview::HelpIndex& index = Help().Index();
  ASSERT_FALSE(index.Pages().empty()) << "no pages compiled in";
  EXPECT_EQ(helpview::CheckHelp(index), std::vector<std::string>{});

  // The window, its menus and items, its panes and the dialogs it keeps for the run.
  EXPECT_EQ(ExpectEveryHelpContextHasItsPlace(index, {frm.get()}).size(), 24u);
}

TEST_F(MainWindowHelpTest, ContentsAndTopicSearchOpenTheHelpBesideTheMonitor) {
  Start();
  ShowWindow();
  Action("helpContentsAction").trigger();
  ASSERT_TRUE(Help().isVisible());
  EXPECT_EQ(Help().CurrentTarget(), "index.html");
  EXPECT_EQ(Help().windowTitle(), "Traffic Help - Traffic help");
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);

  Action("topicSearchAction").trigger();
  auto& tabs = Part<QTabWidget>("helpTabs");
  EXPECT_EQ(tabs.tabText(tabs.currentIndex()), "Index");
  EXPECT_TRUE(Part<QLineEdit>("helpIndexField").text().isEmpty());
}

TEST_F(MainWindowHelpTest, F1OpensThePlaceOfWhatHasTheKeyboard) {
  Start();
  ShowWindow();
  QTest::keyClick(&List(), Qt::Key_F1);
  EXPECT_EQ(Help().CurrentTarget(), "sensor-list.html#ctx-7");
  QTest::keyClick(&Tree(), Qt::Key_F1);
  EXPECT_EQ(Help().CurrentTarget(), "device-tree.html#ctx-8");

  // An item of an open menu.
  QMenu& file = Menu("fileMenu");
  file.popup(frm->mapToGlobal(QPoint(10, 10)));
  file.setActiveAction(&Action("exportAction"));
  QTest::keyClick(&file, Qt::Key_F1);
  EXPECT_EQ(Help().CurrentTarget(), "export-window.html#ctx-14");
  file.close();

  // The Find box, the Natural Sort item and the Silent Sensors window: their own sections.
  QTest::keyClick(frm->findChild<QLineEdit*>("findBox"), Qt::Key_F1);
  EXPECT_EQ(Help().CurrentTarget(), "sensor-list.html#ctx-find");
  QMenu& view = Menu("viewMenu");
  view.popup(frm->mapToGlobal(QPoint(10, 10)));
  view.setActiveAction(&Action("naturalSortAction"));
  QTest::keyClick(&view, Qt::Key_F1);
  EXPECT_EQ(Help().CurrentTarget(), "sensor-list.html#ctx-natural-sort");
  view.close();
  Action("silentSensorsAction").trigger();
  auto* silent = frm->findChild<QDialog*>("silentSensorsWindow");
  ASSERT_NE(silent, nullptr);
  QTest::keyClick(silent->findChild<QTreeView*>(), Qt::Key_F1);
  EXPECT_EQ(Help().CurrentTarget(), "sensor-list.html#ctx-silent-sensors");
  silent->hide();

  // A control of a dialog: the dialog's place.
  auto* serial = frm->findChild<traffic::SerialDialog*>();
  ASSERT_NE(serial, nullptr);
  serial->show();
  QTest::keyClick(serial->findChild<QSpinBox*>(), Qt::Key_F1);
  EXPECT_EQ(Help().CurrentTarget(), "connecting.html#ctx-21");
  serial->hide();
}

// The About box tells the build's whole version and leads to the help.
TEST_F(MainWindowHelpTest, AboutBoxLinksToTheHelp) {
  Start();
  ShowWindow();
  auto* about = frm->findChild<traffic::AboutDialog*>();
  ASSERT_NE(about, nullptr);
  EXPECT_EQ(about->findChild<QLabel*>("version")->toolTip(), "Traffic " SNT_VERSION);
  about->show();
  auto* link = about->findChild<QLabel*>("helpLink");
  ASSERT_NE(link, nullptr);
  EXPECT_TRUE(link->isVisible());
  emit link->linkActivated("help");
  EXPECT_FALSE(about->isVisible());
  EXPECT_TRUE(Help().isVisible());
  EXPECT_EQ(Help().CurrentTarget(), "index.html");
}

}  // namespace
