// The small dialogs: entry choice, Serial, TCP/IP and About.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <functional>

#include "traffic/AboutDialog.h"
#include "traffic/ElidedLabel.h"
#include "traffic/EntryChoiceDialog.h"
#include "traffic/SerialDialog.h"
#include "traffic/TcpDialog.h"
#include "traffic/core/TrafficSettings.h"

using namespace traffic;

namespace {
// Runs `act` on the modal window as soon as it is shown (exec() blocks until then).
template <typename Window>
void WhenModal(std::function<void(Window*)> act) {
  // A zero-delay timer runs act from the event loop that the dialog's exec starts, so it must be
  // set up before the blocking call.
  QTimer::singleShot(0, [act] {
    // qobject_cast gives null when no modal widget is active or when it is of another class; the
    // ASSERT then only returns from this lambda.
    auto* window = qobject_cast<Window*>(QApplication::activeModalWidget());
    ASSERT_NE(window, nullptr) << "no modal window of the expected kind";
    // act has to end the dialog (a click or close), because the call that opened it does not
    // return until then.
    act(window);
  });
}

// A named child that must be there.
template <typename T>
T* Child(const QObject* parent, const char* name) {
  // findChild searches all descendants by object name. On a miss this records a failure but still
  // returns null to the caller.
  T* child = parent->findChild<T*>(name);
  EXPECT_NE(child, nullptr) << name;
  return child;
}

// An About box that opens no browser: it records the address instead.
class QuietAboutDialog : public AboutDialog {
 public:
  // The test assigns Open before anything opens a URL; OpenUrl forwards to it.
  std::function<bool(const QUrl&)> Open;

 protected:
  // The returned bool is taken as whether the browser opened; false leads to the error box checked
  // below.
  bool OpenUrl(const QUrl& url) override { return Open(url); }
};
}  // namespace

TEST(EntryChoice, OkConfirmsTheShownNameCancelAndTheFrameChangeNothing) {
  const std::vector<std::string> names = {"Hall", "Lobby", "Yard"};
  struct Case {
    const char* what;
    std::string filter;
    std::string shown;  // selected when the dialog opens
    int pick;           // item to select before acting; -1 keeps it
    // Frame closes the window itself, as its title bar would, rather than pressing a button.
    enum { Ok, Cancel, Frame } act;
    // nullopt means nothing was chosen; an empty string means "-- All --".
    std::optional<std::string> chosen;
  };
  // Items are "-- All --" then the names in order, so pick 0 is All and pick 3 is "Yard". The
  // filter "lobby" opens on "Lobby" despite its case, and the unknown "Roof" opens on All.
  const std::vector<Case> cases = {
      {"empty filter, OK", "", "-- All --", -1, Case::Ok, ""},
      {"listed name, pick all, Cancel", "Lobby", "Lobby", 0, Case::Cancel, std::nullopt},
      {"name in other case, OK", "lobby", "Lobby", -1, Case::Ok, "Lobby"},
      {"listed name, pick all, OK", "Lobby", "Lobby", 0, Case::Ok, ""},
      {"pick a name, OK", "", "-- All --", 3, Case::Ok, "Yard"},
      {"unknown filter opens on all", "Roof", "-- All --", -1, Case::Ok, ""},
      {"frame closed", "Hall", "Hall", 3, Case::Frame, std::nullopt},
  };
  for (const Case& k : cases) {
    std::string shown;
    // This is registered before Choose, because Choose blocks until the dialog ends.
    WhenModal<EntryChoiceDialog>([&](EntryChoiceDialog* dialog) {
      auto* entries = Child<QComboBox>(dialog, "entries");
      // The shown text is read before any pick changes the selection.
      shown = entries->currentText().toStdString();
      if (k.pick >= 0) entries->setCurrentIndex(k.pick);
      if (k.act == Case::Ok) QTest::mouseClick(Child<QPushButton>(dialog, "okButton"), Qt::LeftButton);
      if (k.act == Case::Cancel) QTest::mouseClick(Child<QPushButton>(dialog, "cancelButton"), Qt::LeftButton);
      if (k.act == Case::Frame) dialog->close();
    });
    // Choose is static: it builds, fills and runs the dialog and returns the optional choice.
    EXPECT_EQ(EntryChoiceDialog::Choose(names, k.filter), k.chosen) << k.what;
    EXPECT_EQ(shown, k.shown) << k.what;
  }
}

TEST(EntryChoice, ListStartsWithAllThenTheNamesInOrder) {
  EntryChoiceDialog dialog;
  EXPECT_EQ(dialog.windowTitle(), "Select Entry");
  EXPECT_EQ(Child<QPushButton>(&dialog, "okButton")->text(), "OK");
  EXPECT_EQ(Child<QPushButton>(&dialog, "cancelButton")->text(), "Cancel");
  auto* entries = Child<QComboBox>(&dialog, "entries");
  auto* label = Child<QLabel>(&dialog, "entriesLabel");
  EXPECT_EQ(label->text(), "Show only readings from entry point:");
  // The buddy lets the label's mnemonic move focus to the combo box.
  EXPECT_EQ(label->buddy(), entries);
  EXPECT_FALSE(entries->isEditable());
  // The names keep the given order, with Yard ahead of Hall, so nothing sorts them.
  dialog.Fill({"Yard", "Hall"}, "");
  ASSERT_EQ(entries->count(), 3);
  EXPECT_EQ(entries->itemText(0), "-- All --");
  EXPECT_EQ(entries->itemText(1), "Yard");
  EXPECT_EQ(entries->itemText(2), "Hall");
}

// The port spin box clamps both typed and stepped values to 1..32.
TEST(SerialDialogTest, PortStaysWithinOneToThirtyTwo) {
  SerialDialog dialog;
  EXPECT_EQ(dialog.windowTitle(), "Serial");
  EXPECT_EQ(Child<QLabel>(&dialog, "portLabel")->text(), "Port");
  EXPECT_EQ(Child<QPushButton>(&dialog, "okButton")->text(), "&OK");
  EXPECT_EQ(Child<QPushButton>(&dialog, "cancelButton")->text(), "&Cancel");
  auto* port = Child<QSpinBox>(&dialog, "port");
  // 1 is both the default and the minimum, so stepDown leaves it there.
  EXPECT_EQ(port->value(), 1);
  port->stepDown();
  EXPECT_EQ(port->value(), 1);
  // Setting 40 is clamped to 32, and setting 0 below is clamped to 1.
  port->setValue(40);
  EXPECT_EQ(port->value(), 32);
  port->stepUp();
  EXPECT_EQ(port->value(), 32);
  port->setValue(0);
  EXPECT_EQ(port->value(), 1);
}

TEST(SerialDialogTest, ShowsTheDeviceANumberOpensAndReturnsAnotherOneTyped) {
  QTemporaryDir dir;
  const std::string program = dir.path().toStdString() + "/Traffic";
  {
    QFile ini(QString::fromStdString(SettingsFileName(program)));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    // The settings file maps port 2 to /dev/ttyUSB0, with CRLF line ends.
    ini.write("[Serial Ports]\r\n2=/dev/ttyUSB0\r\n");
  }
  const TrafficSettings settings(program);
  SerialDialog dialog(&settings);
  auto* port = Child<QSpinBox>(&dialog, "port");
  auto* device = Child<QComboBox>(&dialog, "device");
  port->setValue(2);
  EXPECT_EQ(device->currentText(), "/dev/ttyUSB0");
  // Choice leaves Device empty when the device shown is the one the settings already hold for that
  // port.
  EXPECT_EQ(dialog.Choice().Device, "");  // the settings already say so
  port->setValue(4);
  // Port 4 has no entry in the settings, and for it the combo shows /dev/ttyS3.
  EXPECT_EQ(device->currentText(), "/dev/ttyS3");

  // Text typed into the editable combo is returned as Device, even though it is not in the list.
  device->setEditText("/dev/ttyACM0");
  const SerialChoice choice = dialog.Choice();
  EXPECT_EQ(choice.Port, 4);
  EXPECT_EQ(choice.Device, "/dev/ttyACM0");
}

TEST(SerialDialogTest, AskGivesTheChoiceOnOkAndNothingOnCancel) {
  SerialDialog dialog;
  WhenModal<SerialDialog>([](SerialDialog* d) {
    Child<QSpinBox>(d, "port")->setValue(7);
    QTest::mouseClick(Child<QPushButton>(d, "okButton"), Qt::LeftButton);
  });
  const auto ok = dialog.Ask();
  ASSERT_TRUE(ok.has_value());
  EXPECT_EQ(ok->Port, 7);

  WhenModal<SerialDialog>([](SerialDialog* d) {
    // The same dialog object is reused, so the second Ask opens on the port set the first time.
    EXPECT_EQ(Child<QSpinBox>(d, "port")->value(), 7);  // the last value stays
    QTest::mouseClick(Child<QPushButton>(d, "cancelButton"), Qt::LeftButton);
  });
  EXPECT_FALSE(dialog.Ask().has_value());
}

TEST(TcpDialogTest, DefaultsAndTypedValuesAsText) {
  TcpDialog dialog;
  EXPECT_EQ(dialog.windowTitle(), "TCP/IP");
  EXPECT_EQ(Child<QLabel>(&dialog, "addressLabel")->text(), "IP Address");
  EXPECT_EQ(Child<QLineEdit>(&dialog, "address")->text(), "192.168.1.55");
  EXPECT_EQ(Child<QLabel>(&dialog, "portLabel")->text(), "Port");
  EXPECT_EQ(Child<QLineEdit>(&dialog, "port")->text(), "1000");
  EXPECT_EQ(Child<QLabel>(&dialog, "portHint")->text(), "(default 1000)");

  WhenModal<TcpDialog>([](TcpDialog* d) {
    Child<QLineEdit>(d, "address")->setText("127.0.0.1");
    // The port field is not checked for digits: the text comes back as it was typed, in PortText.
    Child<QLineEdit>(d, "port")->setText("no number");
    QTest::mouseClick(Child<QPushButton>(d, "okButton"), Qt::LeftButton);
  });
  const auto choice = dialog.Ask();
  ASSERT_TRUE(choice.has_value());
  EXPECT_EQ(choice->Host, "127.0.0.1");
  EXPECT_EQ(choice->PortText, "no number");

  WhenModal<TcpDialog>([](TcpDialog* d) { QTest::mouseClick(Child<QPushButton>(d, "cancelButton"), Qt::LeftButton); });
  // Cancel gives an empty optional.
  EXPECT_FALSE(dialog.Ask().has_value());
}

TEST(AboutBox, WebAddressOpensInTheBrowserOrSaysItCannot) {
  QuietAboutDialog about;
  EXPECT_EQ(about.windowTitle(), "About");
  EXPECT_EQ(Child<QLabel>(&about, "programName")->text(), "Traffic");
  EXPECT_EQ(Child<QLabel>(&about, "version")->text(), "version 1.4");
  EXPECT_EQ(Child<QPushButton>(&about, "okButton")->text(), "OK");
  // The icon label must hold a pixmap.
  EXPECT_FALSE(Child<QLabel>(&about, "programIcon")->pixmap().isNull()) << "the program's icon";

  QUrl opened;
  about.Open = [&](const QUrl& url) {
    opened = url;
    return true;
  };
  auto* webAddress = Child<QLabel>(&about, "webAddress");
  // Clicking the label passes Open the address built from its text with QUrl::fromUserInput.
  QTest::mouseClick(webAddress, Qt::LeftButton);
  EXPECT_EQ(opened, QUrl::fromUserInput(webAddress->text()));
  // No override cursor may remain set once the click has been handled.
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);

  about.Open = [](const QUrl&) { return false; };
  QString text, title;
  // The error box is modal and blocks OpenWebAddress, so its handler is set up first.
  WhenModal<QMessageBox>([&](QMessageBox* box) {
    text = box->text();
    title = box->windowTitle();
    box->accept();
  });
  about.OpenWebAddress();
  // The trailing space is part of the expected text.
  EXPECT_EQ(text, "Cannot Execute Browser! ");
  EXPECT_EQ(title, "Error");
}

// Two link fields in the status bar of a window at Traffic's first size: each is cut
// short with "...", its whole text first in its tooltip; a wide window shows them whole.
TEST(ElidedLabelTest, ANarrowStatusFieldKeepsItsWholeTextInTheTooltip) {
  QMainWindow window;
  window.resize(690, 500);
  // Both texts are long enough that neither fits at a width of 690.
  const QString texts[] = {"Local (127.0.0.1|42689): up, 2.0 lines/s, 0 malformed, 0 failed check",
                           "Serial: 1 (/tmp/polishrun/ttyA): up, 1.0 lines/s, 0 malformed, 0 failed check"};
  std::vector<traffic::ElidedLabel*> fields;
  for (const QString& text : texts) {
    // The field is created without a parent, and addPermanentWidget reparents it to the status
    // bar, which deletes it with the window.
    auto* field = new traffic::ElidedLabel;
    window.statusBar()->addPermanentWidget(field);
    // The second text is always the tooltip's last line; the whole first text goes above it only
    // while the field is cut short.
    field->SetTexts(text, "Lines: 5");
    fields.push_back(field);
  }
  window.show();
  // Sizes are only laid out once the window is exposed, so the checks wait for that.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  for (const traffic::ElidedLabel* field : fields) {
    EXPECT_TRUE(field->Elided()) << field->width();
    EXPECT_EQ(field->toolTip(), field->text() + "\nLines: 5");
    // Cutting the text short never shrinks the field below its minimum size hint.
    EXPECT_GE(field->width(), field->minimumSizeHint().width());
  }
  window.resize(1800, 500);
  // Resizing is handled through events, so the test waits for both fields to show their whole
  // text.
  EXPECT_TRUE(QTest::qWaitFor([&] { return !fields[0]->Elided() && !fields[1]->Elided(); }));
  for (const traffic::ElidedLabel* field : fields) EXPECT_EQ(field->toolTip(), "Lines: 5");
}
