// The properties window, offscreen: twelve read-only rows and the texts per type.
#include <gtest/gtest.h>

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "discover/PropertiesWindow.h"
#include "discover/core/DeviceTexts.h"
#include "toolkit/Text.h"

using namespace discover;

namespace {

// Builds one record that every test below reuses, changing only the type byte, so differences in
// the shown texts come from the type alone; UdpPort -2 checks that a negative port is shown as it
// stands.
DeviceRecord Device(uint8_t type) {
  DeviceRecord rec;
  rec.Type = static_cast<DeviceType>(type);
  toolkit::SetField(rec.Name, NameWidth, "Boiler room");
  toolkit::SetField(rec.MacAddress, MacAddressWidth, "00-A1-B2");
  toolkit::SetField(rec.IpAddress, AddressWidth, "192.168.1.20");
  toolkit::SetField(rec.RemoteIpAddress, AddressWidth, "10.0.0.7");
  rec.RemoteUdpPort = 6767;
  rec.SensorCount = 0;
  rec.CommandPort = 10001;
  rec.HttpPort = 80;
  rec.UdpPort = -2;
  rec.Location = 'C';
  toolkit::SetField(rec.Version, VersionWidth, "2.6.10");
  return rec;
}

// The twelve edits, top to bottom (also the tab order).
std::vector<QLineEdit*> Edits(const QWidget& w) {
  // Looks each edit up by object name, so a renamed edit gives a null entry here rather than being
  // dropped, which keeps indexes lined up with rows.
  std::vector<QLineEdit*> edits;
  for (const char* name :
       {"typeEdit", "nameEdit", "idEdit", "ipAddressEdit", "remoteIpAddressEdit", "commandPortEdit", "httpPortEdit",
        "udpPortEdit", "remoteUdpPortEdit", "sensorCountEdit", "locationEdit", "versionEdit"})
    edits.push_back(w.findChild<QLineEdit*>(name));
  return edits;
}

QStringList Texts(const QWidget& w) {
  QStringList texts;
  // A missing edit shows as "<missing>", so the comparison fails and names the row instead of
  // dereferencing null.
  for (QLineEdit* e : Edits(w)) texts << (e ? e->text() : "<missing>");
  return texts;
}

}  // namespace

TEST(Properties, RowsLabelsAndEdits) {
  const PropertiesWindow w(Device(1));
  EXPECT_EQ(w.windowTitle(), "Properties");
  auto* okButton = w.findChild<QPushButton*>("okButton");
  auto* group = w.findChild<QGroupBox*>("propertyGroup");
  ASSERT_NE(okButton, nullptr);
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(w.size(), QSize(288, 397));
  EXPECT_EQ(okButton->text(), "OK");
  const int widths[] = {121, 121, 121, 89, 89, 48, 48, 48, 48, 33, 33, 40};
  const char* labels[] = {"Type:",         "Name:",      "Id:",       "IP Address:",      "Remote IP Address:",
                          "Command Port:", "Http Port:", "UDP Port:", "Remote UDP Port:", "Number of Sensors:",
                          "Repeater:",     "Version:"};
  const auto edits = Edits(w);
  // Rows are matched by index: widths, labels and edits must all stay in the same top-to-bottom
  // order.
  for (int row = 0; row < PropertyCount; ++row) {
    QLineEdit* e = edits[row];
    EXPECT_TRUE(e->isReadOnly()) << row;
    EXPECT_FALSE(e->hasFrame()) << row;
    EXPECT_EQ(e->width(), widths[row]) << row;
    EXPECT_TRUE(group->isAncestorOf(e));
    // The row's label names its edit and is right-aligned.
    QLabel* label = nullptr;
    // The label is found through its buddy, not its position, so it must be a child of the group
    // and set to focus its own edit.
    for (QLabel* l : group->findChildren<QLabel*>())
      if (l->buddy() == e) label = l;
    ASSERT_NE(label, nullptr) << row;
    EXPECT_EQ(label->text(), labels[row]);
    EXPECT_TRUE(label->alignment() & Qt::AlignRight);
  }
  // Tab order follows the rows, then OK.
  auto nextFocusable = [](QWidget* from) {
    QWidget* next = from->nextInFocusChain();
    while (next->focusPolicy() == Qt::NoFocus) next = next->nextInFocusChain();
    return next;
  };
  for (int row = 1; row < PropertyCount; ++row) EXPECT_EQ(nextFocusable(edits[row - 1]), edits[row]) << row;
  EXPECT_EQ(nextFocusable(edits[PropertyCount - 1]), okButton);
}

TEST(Properties, FillPerType) {
  EXPECT_EQ(Texts(PropertiesWindow(Device(1))),
            (QStringList{"Krelo Manager", "Boiler room", "00-A1-B2", "192.168.1.20", "10.0.0.7", "10001", "80", "-2",
                         "6767", "0", "C", "2.6.10"}));
  // From Command Port on, type 3 shows a single space for both ports and the sensor count, while
  // UDP port, remote port, repeater and version still appear.
  EXPECT_EQ(Texts(PropertiesWindow(Device(3))).mid(5), (QStringList{" ", " ", "-2", "6767", " ", "C", "2.6.10"}));
  const PropertiesWindow w(Device(5));
  EXPECT_EQ(Texts(w)[0], "Dovrane");
  // For type 5 the ports stay, but the sensor count reads "na" instead of 0.
  EXPECT_EQ(Texts(w).mid(5, 5), (QStringList{"10001", "80", "-2", "6767", "na"}));
  EXPECT_EQ(toolkit::FieldText(w.Record().MacAddress, MacAddressWidth), "00-A1-B2");
}

TEST(Properties, ShownModallyAndClosedWithOk) {
  QWidget main;
  main.setGeometry(100, 100, 591, 498);
  main.show();
  bool checked = false;
  // ShowModal blocks in its own event loop, so the checks and the OK click have to run from a
  // zero-delay timer that fires inside that loop.
  QTimer::singleShot(0, [&] {
    auto* w = qobject_cast<PropertiesWindow*>(QApplication::activeModalWidget());
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->parentWidget(), nullptr);  // no owner
    EXPECT_EQ(w->findChild<QLineEdit*>("typeEdit")->text(), "Tessar Manager");
    checked = true;
    QTest::mouseClick(w->findChild<QPushButton*>("okButton"), Qt::LeftButton);
  });
  PropertiesWindow::ShowModal(Device(2), &main);
  EXPECT_TRUE(checked);
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  EXPECT_TRUE(QApplication::topLevelWidgets().size() >= 1);
  // After OK, no PropertiesWindow is left among the top-level widgets.
  for (QWidget* top : QApplication::topLevelWidgets()) EXPECT_EQ(qobject_cast<PropertiesWindow*>(top), nullptr);
}
