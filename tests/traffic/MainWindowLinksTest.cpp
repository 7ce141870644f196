// Receiver links as the main window opens, lists and closes them: command-line links
// and menu links to QTcpServers on 127.0.0.1, the Close submenu and the caption.
#include <QMenu>
#include <QTcpServer>
#include <QTcpSocket>

#include "toolkit/IniFile.h"
#include "PtyPair.h"
#include "traffic/CloseMenu.h"
#include "traffic/links/SerialLink.h"
#include "traffic/links/TcpLink.h"
#include "MainWindowFixture.h"

using namespace traffic;

using namespace windowtest;

namespace {

// A receiver on 127.0.0.1 that accepts links and can send them lines.
class Receiver {
 public:
  Receiver() { EXPECT_TRUE(server_.listen(QHostAddress::LocalHost, 0)); }
  int Port() const { return server_.serverPort(); }
  std::string PortText() const { return std::to_string(Port()); }

  // Waits for the next accepted connection.
  QTcpSocket* Accept() {
    if (!WaitFor([&] { return server_.hasPendingConnections(); })) return nullptr;
    QTcpSocket* s = server_.nextPendingConnection();
    clients_.push_back(s);
    return s;
  }

 private:
  QTcpServer server_;
  std::vector<QTcpSocket*> clients_;
};

class MainWindowLinks : public MainWindowFixture {
 protected:
  QStringList CloseItems() const {
    QStringList texts;
    for (QAction* a : Menu("closeMenu").actions()) texts << a->text();
    return texts;
  }
  qsizetype CloseItemCount() const { return Menu("closeMenu").actions().size(); }
};

TEST_F(MainWindowLinks, CommandLineOpensLinksThatFeedTheList) {
  Receiver local, remote;
  Start({"-I" + local.PortText(), "-a127.0.0.1:1", "-A127.0.0.1:" + remote.PortText()});
  EXPECT_EQ(Links().LocalRelayPort(), remote.Port());  // the last option sets it
  EXPECT_EQ(Links().Count(), 2u);
  QTcpSocket* a = local.Accept();
  QTcpSocket* b = remote.Accept();
  ASSERT_TRUE(a && b);
  ASSERT_TRUE(WaitFor([&] { return CloseItemCount() == 2; }));
  EXPECT_TRUE(Menu("closeMenu").isEnabled());
  const QStringList items = CloseItems();
  EXPECT_TRUE(items.contains("Local"));
  EXPECT_TRUE(items.contains(QString("TCP/IP: 127.0.0.1|%1").arg(local.Port())));
  EXPECT_EQ(frm->windowTitle(), "Traffic " + items[0] + " " + items[1]);

  // Each link's keep-alive arrives, and a line sent by a receiver becomes a row.
  ASSERT_TRUE(WaitFor([&] { return a->bytesAvailable() >= 4; }));
  EXPECT_EQ(a->readAll().left(4), QByteArray("\x02US\r"));
  a->write(QByteArray::fromStdString(MakeLine(0x10, 42, ",1,Hall,Tank") + "\r"));
  EXPECT_TRUE(WaitFor([&] { return model->SensorCount == 1; }));
  EXPECT_EQ(Column(0), QStringList{"Tank"});
}

TEST_F(MainWindowLinks, ClosingTheFirstOfTwoLinksLeavesTwoBlanksInTheCaption) {
  Receiver first, second;
  WriteIni("[IP Addresses]\r\n1=127.0.0.1|" + second.PortText() + "\r\n");
  Start({"-A127.0.0.1:" + first.PortText()});
  Links().SetLocalRelayPort(DefaultRelayPort);  // before it connects: described by its endpoint
  ASSERT_TRUE(first.Accept());
  ASSERT_TRUE(WaitFor([&] { return CloseItemCount() == 1; }));
  Menu("tcpMenu").actions()[2]->trigger();  // the remembered endpoint
  ASSERT_TRUE(second.Accept());
  ASSERT_TRUE(WaitFor([&] { return CloseItemCount() == 2; }));
  const QString d1 = QString("TCP/IP: 127.0.0.1|%1").arg(first.Port());
  const QString d2 = QString("TCP/IP: 127.0.0.1|%1").arg(second.Port());
  EXPECT_EQ(CloseItems(), (QStringList{d1, d2}));
  EXPECT_EQ(frm->windowTitle(), "Traffic " + d1 + " " + d2);
  EXPECT_EQ(Links().EntryOrdinalOf(Links().At(1)), 253);

  Menu("closeMenu").actions()[0]->trigger();
  ASSERT_TRUE(WaitFor([&] { return CloseItemCount() == 1; }));
  EXPECT_EQ(frm->windowTitle(), "Traffic  " + d2);
  EXPECT_EQ(CloseItems(), QStringList{d2});
  EXPECT_EQ(Links().EntryOrdinalOf(Links().At(1)), 254);  // the entry number follows its place
  EXPECT_TRUE(Menu("closeMenu").isEnabled());
}

TEST_F(MainWindowLinks, AReceiverThatVanishesClosesItsLink) {
  Receiver receiver;
  Start({"-I" + receiver.PortText()});
  QTcpSocket* peer = receiver.Accept();
  ASSERT_TRUE(peer);
  ASSERT_TRUE(WaitFor([&] { return CloseItemCount() == 1; }));
  EXPECT_EQ(frm->windowTitle(), "Traffic Local");
  peer->disconnectFromHost();
  EXPECT_TRUE(WaitFor([&] { return CloseItemCount() == 0; }));
  EXPECT_EQ(frm->windowTitle(), "Traffic ");
  EXPECT_FALSE(Menu("closeMenu").isEnabled());
}

TEST_F(MainWindowLinks, ErrorStateDropsTheItemButKeepsTheCaption) {
  Receiver receiver;
  Start({"-I" + receiver.PortText()});
  ASSERT_TRUE(receiver.Accept());
  ASSERT_TRUE(WaitFor([&] { return CloseItemCount() == 1; }));
  ReceiverLink& link = Links().At(0);
  emit link.stateChanged(LinkState::Error);
  EXPECT_EQ(Links().EntryOrdinalOf(link), NoEntry);
  EXPECT_TRUE(CloseItemCount() == 0);
  EXPECT_FALSE(Menu("closeMenu").isEnabled());
  EXPECT_EQ(frm->windowTitle(), "Traffic Local");
}

TEST_F(MainWindowLinks, BadSendersOfTheCloseHandlerOnlyWriteToTheLog) {
  Start();
  QObject notAnItem;
  auto& closeLinks = Part<CloseMenu>("closeLinks");
  closeLinks.CloseLinkOf(&notAnItem);
  closeLinks.CloseLinkOf(&Action("clearAllAction"));
  // Opening the submenu runs the handler for the submenu's own item.
  emit Menu("closeMenu").aboutToShow();
  const QStringList log = LogLines();
  EXPECT_TRUE(log[2].endsWith(" Bad Sender passed to mniCloseClick"));
  EXPECT_TRUE(log[1].endsWith(" Bad MenuItem passed to mniCloseClick"));
  EXPECT_TRUE(log[0].endsWith(" Bad MenuItem passed to mniCloseClick"));
}

TEST_F(MainWindowLinks, ConfirmedDialogRemembersTheEndpointEvenWhenUnreachable) {
  Receiver receiver;
  Start();
  const std::string unreachable = "127.0.0.1|1";  // nothing listens on port 1
  dialogs.Tcp = [] { return TcpChoice{"127.0.0.1", "1"}; };
  Action("selectTcpAction").trigger();
  EXPECT_TRUE(WaitFor([&] {
    return LogLines().first().endsWith("Unable to connect with TCP/IP: NA");
  }));
  dialogs.Tcp = [&] { return TcpChoice{"127.0.0.1", receiver.PortText()}; };
  Action("selectTcpAction").trigger();
  ASSERT_TRUE(receiver.Accept());

  QStringList endpoints;
  for (QAction* a : Menu("tcpMenu").actions()) endpoints << a->text();
  EXPECT_EQ(endpoints, (QStringList{"Select TCP/IP", "127.0.0.1|1070", "127.0.0.1|1",
                                    QString::fromStdString("127.0.0.1|" + receiver.PortText())}));
  toolkit::IniFile ini(IniPath());
  EXPECT_EQ(ini.ReadString("IP Addresses", "1", ""), unreachable);

  // A remembered item opens its endpoint without asking and remembers nothing more.
  dialogs.Tcp = nullptr;  // asking now fails the test
  Menu("tcpMenu").actions()[3]->trigger();
  ASSERT_TRUE(receiver.Accept());
  EXPECT_EQ(Menu("tcpMenu").actions().size(), 4);
}

// The port is typed as text; one that is no number opens the relay's usual port.
TEST_F(MainWindowLinks, PortTypedInTheDialogIsTheLinksPort) {
  Start();
  const std::vector<std::pair<std::string, int>> cases = {{"1000", 1000}, {"abc", 1070}, {"", 1070}};
  for (std::size_t i = 0; i < cases.size(); ++i) {
    dialogs.Tcp = [&] { return TcpChoice{"127.0.0.1", cases[i].first}; };
    Action("selectTcpAction").trigger();
    ASSERT_EQ(Links().Count(), i + 1);
    const auto& link = dynamic_cast<const TcpLink&>(Links().At(i));
    EXPECT_EQ(link.Address(), "127.0.0.1");
    EXPECT_EQ(link.Port(), cases[i].second) << "port text '" << cases[i].first << "'";
  }
}

TEST_F(MainWindowLinks, CancelledDialogOpensAndRemembersNothing) {
  Start();
  const int logLines = LogLines().size();
  dialogs.Tcp = [] { return std::optional<TcpChoice>(); };
  Action("selectTcpAction").trigger();
  dialogs.Serial = [] { return std::optional<SerialChoice>(); };
  Action("serialAction").trigger();
  EXPECT_EQ(Links().Count(), 0u);
  EXPECT_EQ(Menu("tcpMenu").actions().size(), 2);
  EXPECT_EQ(LogLines().size(), logLines);
  EXPECT_FALSE(QFile::exists(QString::fromStdString(IniPath())));
}

// The Serial dialog's port number opens the device the settings name for it; a device
// chosen in the dialog is opened instead and remembered for that number once it opened.
TEST_F(MainWindowLinks, SerialPortOpensTheDeviceOfItsNumberOrTheOneChosen) {
  PtyPair pty;
  if (!pty.Start()) GTEST_SKIP() << NoSocat;
  WriteIni("[Serial Ports]\r\n3=" + pty.LinkEnd() + "\r\n");
  Start();
  int asked = 0;
  dialogs.Serial = [&] {
    ++asked;
    return SerialChoice{3, ""};
  };
  Action("serialAction").trigger();
  ASSERT_EQ(Links().Count(), 1u);
  const auto& byNumber = dynamic_cast<const SerialLink&>(Links().At(0));
  EXPECT_EQ(byNumber.DeviceName(), pty.LinkEnd());
  EXPECT_TRUE(byNumber.IsOpen());
  EXPECT_EQ(CloseItems(), QStringList{"Serial: 3"});
  EXPECT_EQ(asked, 1);
  Links().At(0).Close();

  dialogs.Serial = [&] { return SerialChoice{5, pty.LinkEnd()}; };
  Action("serialAction").trigger();
  ASSERT_EQ(Links().Count(), 2u);
  EXPECT_EQ(dynamic_cast<const SerialLink&>(Links().At(1)).DeviceName(), pty.LinkEnd());
  EXPECT_EQ(CloseItems(), QStringList{"Serial: 5"});
  EXPECT_EQ(toolkit::IniFile(IniPath()).ReadString("Serial Ports", "5", ""), pty.LinkEnd());
  EXPECT_TRUE(errors.Reported.isEmpty());
}

// The serial command reports a device that does not open; no link stays behind and the
// device typed in the dialog is not remembered.
TEST_F(MainWindowLinks, SerialDeviceThatDoesNotOpenIsReported) {
  Start();
  dialogs.Serial = [] { return SerialChoice{3, "/dev/no-such-receiver"}; };
  Action("serialAction").trigger();
  ASSERT_EQ(errors.Reported.size(), 1);
  EXPECT_TRUE(errors.Reported[0].startsWith(
      "Exception: Cannot open serial port 3 (/dev/no-such-receiver): the device does not exist"))
      << errors.Reported[0].toStdString();
  EXPECT_EQ(Links().Count(), 0u);
  EXPECT_TRUE(Menu("closeMenu").actions().isEmpty());
  EXPECT_FALSE(QFile::exists(QString::fromStdString(IniPath())));
}

TEST_F(MainWindowLinks, UnwritableSettingsAreReportedButTheLinkStillOpens) {
  Receiver receiver;
  ASSERT_TRUE(QDir().mkdir(QString::fromStdString(IniPath())));  // refuses every write
  Start();
  dialogs.Tcp = [&] { return TcpChoice{"127.0.0.1", receiver.PortText()}; };
  Action("selectTcpAction").trigger();
  ASSERT_EQ(errors.Reported.size(), 1);
  EXPECT_TRUE(errors.Reported[0].startsWith("EIniFileException: Unable to write to "))
      << errors.Reported[0].toStdString();
  EXPECT_EQ(Links().Count(), 1u);
  ASSERT_TRUE(receiver.Accept());
  EXPECT_TRUE(WaitFor([&] { return CloseItemCount() == 1; }));
  EXPECT_EQ(Menu("tcpMenu").actions().size(), 2);  // not rebuilt
}

TEST_F(MainWindowLinks, ClosingTheWindowClosesEveryOpenLink) {
  Receiver one, two;
  Start({"-I" + one.PortText(), "-I" + two.PortText()});
  QTcpSocket* a = one.Accept();
  QTcpSocket* b = two.Accept();
  ASSERT_TRUE(a && b);
  ASSERT_TRUE(WaitFor([&] { return CloseItemCount() == 2; }));
  frm->show();
  frm->close();
  EXPECT_TRUE(WaitFor([&] { return CloseItemCount() == 0; }));
  EXPECT_TRUE(WaitFor([&] {
    return a->state() == QAbstractSocket::UnconnectedState &&
           b->state() == QAbstractSocket::UnconnectedState;
  }));
}

}  // namespace
