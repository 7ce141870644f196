// Finding sensors in the list: the Find box hides rows and nothing else, the Count
// caption tells how much it hides, Ctrl+F and Esc; and the natural sort, remembered for
// the next start.
#include <QKeySequence>
#include <QLineEdit>

#include "MainWindowFixture.h"
#include "toolkit/IniFile.h"

using namespace traffic;
using namespace windowtest;

namespace {

class MainWindowFind : public MainWindowFixture {
 protected:
  QLineEdit& Box() const { return Part<QLineEdit>("findBox"); }
  void Type(const QString& text) {
    Box().clear();
    QTest::keyClicks(&Box(), text);
  }
  void Restart() {
    testers.clear();
    frm.reset();
    model = TrafficModel::Create();
    Start();
  }
};

TEST_F(MainWindowFind, TheBoxHidesRowsButEverySensorIsStillCounted) {
  Start();
  ShowWindow();
  Feed(MakeLine(0x10, 0x10345678, ",1,Hall,Tank 1"));  // DualCounter
  Feed(MakeLine(0x53, 0x22, ",1,Hall,Boiler"));        // Temperature
  Feed(MakeLine(0x10, 0x33));                          // unnamed DualCounter
  EXPECT_EQ(Caption(2), "Count (3)");

  Type("345678");  // part of a serial number
  EXPECT_EQ(Column(0), (QStringList{"Tank 1"}));
  EXPECT_EQ(Caption(2), "Count (1 of 3)");
  Type("dual");  // the kind, without case
  EXPECT_EQ(Column(0), (QStringList{"0000000000000033", "Tank 1"}));
  Type("boiler temp");
  EXPECT_EQ(Column(0), (QStringList{"Boiler"}));

  // Readings of hidden sensors go on counting, and a new sensor the text finds appears.
  clock.AdvanceSeconds(20);
  Feed(MakeLine(0x10, 0x10345678, ",1,Hall,Tank 1", 1));
  Feed(MakeLine(0x53, 0x44, ",1,Hall,Boiler 2"));
  EXPECT_EQ(Column(0), (QStringList{"Boiler", "Boiler 2"}));
  EXPECT_EQ(Caption(2), "Count (2 of 5)");
  EXPECT_EQ(model->Sensors[0].Stats.Count, 2);

  QTest::keyClick(&Box(), Qt::Key_Escape);
  EXPECT_TRUE(Box().text().isEmpty());
  EXPECT_EQ(Column(0).size(), 4);
  EXPECT_EQ(Caption(2), "Count (5)");
}

TEST_F(MainWindowFind, CtrlFGoesToTheBoxWithItsTextSelected) {
  Start();
  ShowWindow();
  EXPECT_EQ(Action("findAction").shortcut(), QKeySequence(QKeySequence::Find));
  Type("tank");
  List().setFocus();
  Action("findAction").trigger();
  EXPECT_TRUE(Box().hasFocus());
  EXPECT_EQ(Box().selectedText(), "tank");
}

TEST_F(MainWindowFind, NaturalSortIsAnOptionRememberedForTheNextStart) {
  Start();
  Feed(MakeLine(0x10, 1, ",1,Hall,Sensor 10"));
  Feed(MakeLine(0x10, 2, ",1,Hall,Sensor 2"));
  Feed(MakeLine(0x10, 3, ",1,Hall,sensor 1"));
  EXPECT_FALSE(Action("naturalSortAction").isChecked());
  EXPECT_EQ(Column(0), (QStringList{"sensor 1", "Sensor 10", "Sensor 2"}));  // the text order
  Action("naturalSortAction").trigger();
  EXPECT_EQ(Column(0), (QStringList{"sensor 1", "Sensor 2", "Sensor 10"}));
  frm->close();
  EXPECT_EQ(toolkit::IniFile(IniPath()).ReadString("Window", "NaturalSort", ""), "1");

  Restart();
  EXPECT_TRUE(Action("naturalSortAction").isChecked());
  Feed(MakeLine(0x10, 1, ",1,Hall,Sensor 10"));
  Feed(MakeLine(0x10, 2, ",1,Hall,Sensor 2"));
  EXPECT_EQ(Column(0), (QStringList{"Sensor 2", "Sensor 10"}));
  Action("naturalSortAction").trigger();
  EXPECT_EQ(Column(0), (QStringList{"Sensor 10", "Sensor 2"}));
}

}  // namespace
