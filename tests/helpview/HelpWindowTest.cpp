/*
 * Checks the help window and F1 context help by driving real Qt widgets and finding them by object
 * name, so the names used here are part of what the window must keep. Each HelpWindowTest gets a
 * fresh HelpWindow over the ":/help/test" resource folder. It calls the window's Show methods,
 * clicks, types or emits signals, then reads CurrentTarget, the page text or a tree. The
 * ContextHelp checks watch helpRequested with a QSignalSpy and ask ContextFor directly. The last
 * test joins both through a modal dialog.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <memory>

#include "helpview/ContextHelp.h"
#include "helpview/HelpWindow.h"

using namespace helpview;

// Declared in Qt's namespace so that argument-dependent lookup lets gtest print a failing QString
// as its text.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& text, std::ostream* os) { *os << text.toStdString(); }
QT_END_NAMESPACE

namespace {

constexpr char Folder[] = ":/help/test";

class HelpWindowTest : public ::testing::Test {
 protected:
  // A new window for each test keeps history, search text and tree selection from carrying over.
  void SetUp() override { window_ = std::make_unique<HelpWindow>(Folder, "Test Help"); }

  // findChild searches all descendants by object name. Throwing instead of returning null turns a
  // renamed widget into a failed test that names it.
  template <typename T>
  T& Child(const char* name) {
    T* child = window_->findChild<T*>(name);
    if (!child) throw std::runtime_error(std::string("no ") + name);
    return *child;
  }
  QTextBrowser& Page() { return Child<QTextBrowser>("helpPage"); }
  QString PageText() { return Page().toPlainText(); }

  std::unique_ptr<HelpWindow> window_;
};

// Walks every item depth first and prefixes two blanks per ancestor, so a whole tree compares as
// one flat list; "    The sensor list" is a grandchild.
QStringList ItemTexts(QTreeWidget& tree) {
  QStringList texts;
  for (QTreeWidgetItemIterator it(&tree); *it; ++it) {
    QString indent;
    for (QTreeWidgetItem* p = (*it)->parent(); p; p = p->parent()) indent += "  ";
    texts << indent + (*it)->text(0);
  }
  return texts;
}

TEST_F(HelpWindowTest, ContentsOpensTheFirstPageWithTheTree) {
  // ShowContents makes the window visible, opens index.html and adds the page title after the
  // given window title.
  window_->ShowContents();
  EXPECT_TRUE(window_->isVisible());
  EXPECT_EQ(window_->CurrentTarget(), "index.html");
  EXPECT_TRUE(PageText().contains("Welcome."));
  EXPECT_EQ(window_->windowTitle(), "Test Help - Test help");
  EXPECT_EQ(ItemTexts(Child<QTreeWidget>("helpContents")), (QStringList{"Test help", "  Gaps", "    The sensor list"}));

  // A click in the tree opens the place and the tree follows the page shown.
  QTreeWidget& tree = Child<QTreeWidget>("helpContents");
  // This is the grandchild "The sensor list"; scrolling to it first makes its rectangle valid for
  // the click. The click opens "gaps.html#ctx-7", and showing gaps.html afterwards moves the
  // tree's current item to its "Gaps" entry.
  QTreeWidgetItem* list = tree.topLevelItem(0)->child(0)->child(0);
  tree.scrollToItem(list);
  QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, tree.visualItemRect(list).center());
  EXPECT_EQ(window_->CurrentTarget(), "gaps.html#ctx-7");
  window_->ShowTarget("gaps.html");
  EXPECT_EQ(window_->CurrentTarget(), "gaps.html");
  EXPECT_EQ(tree.currentItem()->text(0), "Gaps");
}

// Context ids map through the help's context table; an id not in it, such as "99", opens
// index.html instead.
TEST_F(HelpWindowTest, ContextsOpenTheirPlaceElseTheContents) {
  window_->ShowContext("7");
  EXPECT_EQ(window_->CurrentTarget(), "gaps.html#ctx-7");
  EXPECT_TRUE(PageText().contains("Each row is one sensor."));
  window_->ShowContext("list");
  EXPECT_EQ(window_->CurrentTarget(), "gaps.html#ctx-list");
  window_->ShowContext("99");
  EXPECT_EQ(window_->CurrentTarget(), "index.html");
}

TEST_F(HelpWindowTest, LinksBackAndForward) {
  window_->ShowContents();
  QAction& back = Child<QAction>("helpBackAction");
  QAction& forward = Child<QAction>("helpForwardAction");
  // Back stays disabled until a second place has been opened.
  EXPECT_FALSE(back.isEnabled());

  // Emitting anchorClicked stands in for a click on a link; "#dialout" is resolved against the
  // page shown, giving gaps.html#dialout.
  emit Page().anchorClicked(QUrl("gaps.html#ctx-7"));
  EXPECT_EQ(window_->CurrentTarget(), "gaps.html#ctx-7");
  emit Page().anchorClicked(QUrl("#dialout"));
  EXPECT_EQ(window_->CurrentTarget(), "gaps.html#dialout");
  // Nothing outside the help opens: no browser, no network.
  emit Page().anchorClicked(QUrl("https://www.example.com/"));
  emit Page().anchorClicked(QUrl("file:///etc/passwd"));
  EXPECT_EQ(window_->CurrentTarget(), "gaps.html#dialout");

  // The web and file links left no history step. Back walks the history and disables itself at its
  // start, and forward then replays the last step.
  ASSERT_TRUE(back.isEnabled());
  back.trigger();
  EXPECT_EQ(window_->CurrentTarget(), "gaps.html#ctx-7");
  back.trigger();
  EXPECT_EQ(window_->CurrentTarget(), "index.html");
  EXPECT_FALSE(back.isEnabled());
  ASSERT_TRUE(forward.isEnabled());
  forward.trigger();
  EXPECT_EQ(window_->CurrentTarget(), "gaps.html#ctx-7");
}

// The topic field starts empty, and the index lists every keyword and title.
TEST_F(HelpWindowTest, TopicSearchFindsKeywordsAsTyped) {
  window_->ShowTopicSearch();
  QLineEdit& field = Child<QLineEdit>("helpIndexField");
  EXPECT_TRUE(field.text().isEmpty());
  QTreeWidget& index = Child<QTreeWidget>("helpIndex");
  EXPECT_EQ(index.topLevelItemCount(), 8);  // six keywords and two titles
  // keyClicks types letter by letter, and the list is checked without pressing Enter.
  QTest::keyClicks(&field, "GAP");
  // Every keyword with a word that starts so; Enter opens the one that starts so.
  EXPECT_EQ(ItemTexts(index), (QStringList{"average gap", "gap", "Gaps", "Min Gap"}));
  EXPECT_EQ(index.currentItem()->text(0), "gap");
  QTest::keyClick(&field, Qt::Key_Return);
  EXPECT_EQ(window_->CurrentTarget(), "gaps.html");
}

// The search runs on Enter, and each result shows the page title and section joined by an em dash.
TEST_F(HelpWindowTest, SearchFindsAPageByAWordOfItsTextAndMarksIt) {
  window_->ShowContents();
  QLineEdit& field = Child<QLineEdit>("helpSearchField");
  QTest::keyClicks(&field, "dialout");
  QTest::keyClick(&field, Qt::Key_Return);
  QTreeWidget& results = Child<QTreeWidget>("helpSearchResults");
  EXPECT_EQ(ItemTexts(results), (QStringList{QString("Gaps \u2014 Serial ports")}));
  EXPECT_EQ(Child<QLabel>("helpSearchSummary").text(), "1 page found.");
  // Activating a result opens its section anchor and marks each occurrence of the query on the
  // page as an extra selection.
  emit results.itemActivated(results.topLevelItem(0), 0);
  EXPECT_EQ(window_->CurrentTarget(), "gaps.html#dialout");
  EXPECT_EQ(Page().extraSelections().size(), 1);  // the one "dialout" of the page

  // Every word must occur on one page; with one word found nowhere, the list is emptied and the
  // summary says so.
  field.setText("dialout sensor readings nowhere");
  QTest::keyClick(&field, Qt::Key_Return);
  EXPECT_EQ(results.topLevelItemCount(), 0);
  EXPECT_TRUE(Child<QLabel>("helpSearchSummary").text().startsWith("No page holds every word"));
}

// F1 takes the context of what has the keyboard, of an open menu's item, or of a parent.
TEST(ContextHelp, F1AsksForTheContextOfWhatHasTheKeyboard) {
  // The window carries context "window"; one editor has its own context 7, and the other has none
  // and falls back to the window's.
  QWidget window;
  SetHelpContext(&window, "window");
  auto* layout = new QVBoxLayout(&window);
  auto* withContext = new QLineEdit;
  SetHelpContext(withContext, 7);
  auto* without = new QLineEdit;
  layout->addWidget(withContext);
  layout->addWidget(without);
  window.show();
  ContextHelp help(&window);
  QSignalSpy asked(&help, &ContextHelp::helpRequested);

  // Plain F1 asks with the focused widget's context, a number given as text. Shift+F1 and other
  // keys are not taken, and "a" still reaches the editor.
  QTest::keyClick(withContext, Qt::Key_F1);
  QTest::keyClick(without, Qt::Key_F1);
  QTest::keyClick(without, Qt::Key_F1, Qt::ShiftModifier);  // not plain F1: not taken
  QTest::keyClick(without, Qt::Key_A);
  ASSERT_EQ(asked.size(), 2);
  EXPECT_EQ(asked[0][0].toString(), "7");
  EXPECT_EQ(asked[1][0].toString(), "window");
  EXPECT_EQ(without->text(), "a");

  // For an open menu, the active item's context wins. With no item active, or with an active item
  // that has no context, the menu's own action gives it.
  QMenu menu;
  SetHelpContext(menu.menuAction(), 13);
  QAction* item = menu.addAction("Export");
  SetHelpContext(item, 14);
  menu.addAction("Plain");
  EXPECT_EQ(ContextFor(&menu), "13");
  menu.setActiveAction(item);
  EXPECT_EQ(ContextFor(&menu), "14");
  menu.setActiveAction(menu.actions()[1]);
  EXPECT_EQ(ContextFor(&menu), "13");
}

// Help asked for from a modal dialog can be used while the dialog stays open.
TEST_F(HelpWindowTest, HelpFromAModalDialogIsNotBlockedByIt) {
  // The dialog's F1 requests are wired to the window's ShowContext.
  QDialog dialog;
  auto* edit = new QLineEdit(&dialog);
  SetHelpContext(&dialog, 7);
  ContextHelp help(&dialog);
  QObject::connect(&help, &ContextHelp::helpRequested, window_.get(), &HelpWindow::ShowContext);
  QString shown, afterClick;
  // A zero timer fires once dialog.exec() runs its modal loop, so the F1 and the click happen
  // while the dialog is modal; accept() then ends exec.
  QTimer::singleShot(0, &dialog, [&] {
    QTest::keyClick(edit, Qt::Key_F1);
    shown = window_->CurrentTarget();
    QTreeWidget& tree = Child<QTreeWidget>("helpContents");
    QTreeWidgetItem* top = tree.topLevelItem(0);
    // Through the window system's path, where a blocked window drops the click.
    const QPoint at = tree.viewport()->mapTo(window_.get(), tree.visualItemRect(top).center());
    QTest::mouseClick(window_->windowHandle(), Qt::LeftButton, {}, at);
    afterClick = window_->CurrentTarget();
    dialog.accept();
  });
  dialog.exec();
  // These are checked after exec returns: F1 showed context 7, and the click on the top item,
  // "Test help", opened index.html.
  EXPECT_EQ(shown, "gaps.html#ctx-7");
  EXPECT_EQ(afterClick, "index.html");
}

}  // namespace
