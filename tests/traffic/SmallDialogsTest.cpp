#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <functional>
#include <map>

#include "traffic/links/TcpLink.h"
#include "traffic/AboutDialog.h"
#include "traffic/SerialDialog.h"
#include "traffic/TcpDialog.h"
#include "traffic/EntryChoiceDialog.h"

using namespace traffic;

namespace {
// Runs `act` on the modal window as soon as it is shown (exec() blocks until then).
template <typename Window>
void WhenModal(std::function<void(Window*)> act) {
  QTimer::singleShot(0, [act] {
    auto* window = qobject_cast<Window*>(QApplication::activeModalWidget());
    ASSERT_NE(window, nullptr) << "no modal window of the expected kind";
    act(window);
  });
}
}  // namespace

TEST(SelectEntry, ButtonsConfirmTheShownNameOnlyTheFrameCancels) {
  const std::vector<std::string> names = {"Hall", "Lobby", "Yard"};
  struct Case {
    const char* what;
    std::string filter;
    std::string shown;  // selected when the dialog opens
    int pick;           // item to select before acting; -1 keeps it
    enum { Ok, Cancel, Frame } act;
    bool result;
    std::string filterAfter;
  };
  const std::vector<Case> cases = {
      {"empty filter, OK", "", "-- All --", -1, Case::Ok, true, ""},
      {"listed name, pick all, Cancel", "Lobby", "Lobby", 0, Case::Cancel, true, ""},
      {"name in other case, Cancel", "lobby", "Lobby", -1, Case::Cancel, true, "Lobby"},
      {"pick a name, OK", "", "-- All --", 3, Case::Ok, true, "Yard"},
      {"unknown filter opens on all", "Roof", "-- All --", -1, Case::Ok, true, ""},
      {"frame closed", "Hall", "Hall", 3, Case::Frame, false, "Hall"},
  };
  for (const Case& k : cases) {
    std::string shown;
    WhenModal<EntryChoiceDialog>([&](EntryChoiceDialog* dialog) {
      shown = dialog->EntryCB->currentText().toStdString();
      if (k.pick >= 0) dialog->EntryCB->setCurrentIndex(k.pick);
      if (k.act == Case::Ok) QTest::mouseClick(dialog->Button1, Qt::LeftButton);
      if (k.act == Case::Cancel) QTest::mouseClick(dialog->Button2, Qt::LeftButton);
      if (k.act == Case::Frame) dialog->close();
    });
    std::string filter = k.filter;
    EXPECT_EQ(SelectEntry(names, filter), k.result) << k.what;
    EXPECT_EQ(shown, k.shown) << k.what;
    EXPECT_EQ(filter, k.filterAfter) << k.what;
  }
}

TEST(SelectEntry, ListStartsWithAllThenTheNamesInOrder) {
  EntryChoiceDialog dialog;
  EXPECT_EQ(dialog.windowTitle(), "Select Entry");
  EXPECT_EQ(dialog.Button1->text(), "OK");
  EXPECT_EQ(dialog.Button2->text(), "Cancel");
  EXPECT_FALSE(dialog.EntryCB->isEditable());
  dialog.Fill({"Yard", "Hall"}, "");
  ASSERT_EQ(dialog.EntryCB->count(), 3);
  EXPECT_EQ(dialog.EntryCB->itemText(0), "-- All --");
  EXPECT_EQ(dialog.EntryCB->itemText(1), "Yard");
  EXPECT_EQ(dialog.EntryCB->itemText(2), "Hall");
}

TEST(ConnSerDialog, PortStaysWithinOneToThirtyTwo) {
  SerialDialog dialog;
  EXPECT_EQ(dialog.windowTitle(), "Serial");
  EXPECT_EQ(dialog.lblPort->text(), "Port");
  EXPECT_EQ(dialog.btnOk->text(), "&OK");
  EXPECT_EQ(dialog.btnCancel->text(), "&Cancel");
  EXPECT_EQ(dialog.spePort->value(), 1);
  dialog.spePort->stepDown();
  EXPECT_EQ(dialog.spePort->value(), 1);
  dialog.spePort->setValue(40);
  EXPECT_EQ(dialog.spePort->value(), 32);
  dialog.spePort->stepUp();
  EXPECT_EQ(dialog.spePort->value(), 32);
  dialog.spePort->setValue(0);
  EXPECT_EQ(dialog.spePort->value(), 1);
}

TEST(ConnSerDialog, ShowsTheDeviceANumberOpensAndReturnsAnotherOneTyped) {
  SerialDialog dialog;
  const std::map<int, std::string> named = {{2, "/dev/ttyUSB0"}};
  dialog.SetPortLookup([&](int port) { return named.count(port) ? named.at(port) : ""; });
  dialog.spePort->setValue(2);
  EXPECT_EQ(dialog.cbDevice->currentText(), "/dev/ttyUSB0");
  EXPECT_EQ(dialog.Choice().Device, "");  // the settings already say so
  dialog.spePort->setValue(4);
  EXPECT_EQ(dialog.cbDevice->currentText(), "/dev/ttyS3");

  dialog.cbDevice->setEditText("/dev/ttyACM0");
  const SerialChoice choice = dialog.Choice();
  EXPECT_EQ(choice.Port, 4);
  EXPECT_EQ(choice.Device, "/dev/ttyACM0");
}

TEST(ConnSerDialog, AskGivesTheChoiceOnOkAndNothingOnCancel) {
  SerialDialog dialog;
  WhenModal<SerialDialog>([](SerialDialog* d) {
    d->spePort->setValue(7);
    QTest::mouseClick(d->btnOk, Qt::LeftButton);
  });
  const auto ok = dialog.Ask();
  ASSERT_TRUE(ok.has_value());
  EXPECT_EQ(ok->Port, 7);

  WhenModal<SerialDialog>([](SerialDialog* d) {
    EXPECT_EQ(d->spePort->value(), 7);  // the last value stays
    QTest::mouseClick(d->btnCancel, Qt::LeftButton);
  });
  EXPECT_FALSE(dialog.Ask().has_value());
}

TEST(ConnTcpDialog, DefaultsAndTypedValuesAsText) {
  TcpDialog dialog;
  EXPECT_EQ(dialog.windowTitle(), "TCP/IP");
  EXPECT_EQ(dialog.lblIp->text(), "IP Address");
  EXPECT_EQ(dialog.edtIp->text(), "192.168.1.55");
  EXPECT_EQ(dialog.lblPort->text(), "Port");
  EXPECT_EQ(dialog.edtPort->text(), "1000");
  EXPECT_EQ(dialog.Label1->text(), "(default 1000)");

  WhenModal<TcpDialog>([](TcpDialog* d) {
    d->edtIp->setText("127.0.0.1");
    d->edtPort->setText("no number");
    QTest::mouseClick(d->btnOk, Qt::LeftButton);
  });
  const auto choice = dialog.Ask();
  ASSERT_TRUE(choice.has_value());
  EXPECT_EQ(choice->Host, "127.0.0.1");
  EXPECT_EQ(choice->PortText, "no number");
}

TEST(ConnTcpDialog, CancellingTheLinksOwnDialogOpensNothing) {
  TcpLink link;
  int messages = 0, states = 0;
  link.OnMessage = [&](const std::string&) { ++messages; };
  link.OnState = [&](ReceiverLink&, LinkState) { ++states; };
  WhenModal<TcpDialog>([](TcpDialog* d) { QTest::mouseClick(d->btnCancel, Qt::LeftButton); });
  EXPECT_FALSE(link.Open());
  QTest::qWait(0);
  EXPECT_EQ(messages + states, 0);
}

TEST(AboutBox, WebAddressOpensInTheBrowserOrSaysItCannot) {
  AboutDialog about;
  EXPECT_EQ(about.windowTitle(), "About");
  EXPECT_EQ(about.Label1->text(), "Traffic");
  EXPECT_EQ(about.Label3->text(), "version 1.4");
  EXPECT_EQ(about.Button1->text(), "OK");

  QUrl opened;
  about.OpenUrl = [&](const QUrl& url) {
    opened = url;
    return true;
  };
  QTest::mouseClick(about.LBURL, Qt::LeftButton);
  EXPECT_EQ(opened, QUrl::fromUserInput(about.LBURL->text()));
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);

  about.OpenUrl = [](const QUrl&) { return false; };
  QString text, title;
  WhenModal<QMessageBox>([&](QMessageBox* box) {
    text = box->text();
    title = box->windowTitle();
    box->accept();
  });
  about.LBURLClick();
  EXPECT_EQ(text, "Cannot Execute Browser! ");
  EXPECT_EQ(title, "Error");
}
