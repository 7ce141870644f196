// Receiver links as the main window opens, lists and closes them: command-line links
// and menu links to QTcpServers on 127.0.0.1, the Close submenu and the caption.
#include <QMenu>
#include <QTcpServer>
#include <QTcpSocket>
#include <sys/socket.h>

#include "toolkit/IniFile.h"
#include "PtyPair.h"
#include "traffic/CloseMenu.h"
#include "traffic/links/LinkSupervisor.h"
#include "traffic/links/SerialLink.h"
#include "traffic/links/TcpLink.h"
#include "MainWindowFixture.h"

using namespace traffic;

using namespace windowtest;

namespace {

// A receiver on 127.0.0.1 that accepts links and can send them lines.
class Receiver {
 public:
  explicit Receiver(int port = 0) { EXPECT_TRUE(server_.listen(QHostAddress::LocalHost, static_cast<quint16>(port))); }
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

// A port on 127.0.0.1 where nothing listens: connecting there is refused.
int RefusingPort() {
  QTcpServer probe;
  EXPECT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
  return probe.serverPort();
}

// The receiver's end resets the connection instead of closing it in order.
void Reset(QTcpSocket& peer) {
  const linger abortive{1, 0};
  setsockopt(static_cast<int>(peer.socketDescriptor()), SOL_SOCKET, SO_LINGER, &abortive, sizeof abortive);
  peer.close();
}

// A line whose check value does not match its bytes.
std::string DamagedLine(uint32_t serial) {
  std::string line = MakeLine(0x10, serial);
  line[22] = line[22] == '0' ? '1' : '0';  // the check value's first digit
  return line;
}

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
  closeLinks.CloseLinkOf(&Action("exportAction"));
  // Opening the submenu is no close request and writes nothing.
  emit Menu("closeMenu").aboutToShow();
  const QStringList log = LogLines();
  ASSERT_EQ(log.filter("mniCloseClick").size(), 2);
  EXPECT_TRUE(log[1].endsWith(" Bad Sender passed to mniCloseClick"));
  // The same message twice in a row is one line with its count.
  EXPECT_TRUE(
      log[0].endsWith(QString::fromLatin1(" Bad MenuItem passed to mniCloseClick (\xD7"
                                          "2)")));
}

TEST_F(MainWindowLinks, ConfirmedDialogRemembersTheEndpointEvenWhenUnreachable) {
  Receiver receiver;
  Start();
  const std::string unreachable = "127.0.0.1|1";  // nothing listens on port 1
  dialogs.Tcp = [] { return TcpChoice{"127.0.0.1", "1"}; };
  Action("selectTcpAction").trigger();
  EXPECT_TRUE(WaitFor(
      [&] { return LogLines().first().endsWith("Unable to connect with TCP/IP: 127.0.0.1|1: Connection refused"); }));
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
  EXPECT_TRUE(LogLines().first().contains(
      "Unable to connect with Serial: 3 (/dev/no-such-receiver): No such file or directory"))
      << LogLines().first().toStdString();
  EXPECT_TRUE(WaitFor([&] { return LinkFields().isEmpty(); }));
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
  EXPECT_TRUE(errors.Reported.isEmpty());  // shown in the log pane and the status bar
  const QString refused = QString::fromStdString("Unable to write to " + IniPath() +
                                                 ": a directory, not a file; the file is left as it is");
  EXPECT_EQ(errors.Logged, QStringList{"EIniFileException: " + refused});
  EXPECT_TRUE(LogLines().first().endsWith(refused));
  EXPECT_EQ(FileStatusText(), refused);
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
    return a->state() == QAbstractSocket::UnconnectedState && b->state() == QAbstractSocket::UnconnectedState;
  }));
}

// The link status fields and the log-pane lines of links that fail, drop and reset, as
// `Traffic -A127.0.0.1:<port>` meets them.
TEST_F(MainWindowLinks, ARefusedLinkSaysWhereAndWhyAndOpensTheLogPane) {
  const int port = RefusingPort();
  Start({"-A127.0.0.1:" + std::to_string(port)});
  EXPECT_TRUE(Log().isHidden());
  const QString name = QString("Local (127.0.0.1|%1)").arg(port);
  ASSERT_TRUE(WaitFor([&] { return LinkFields() == QStringList{name + ": connection refused"}; }))
      << LinkFields().join('|').toStdString();
  EXPECT_TRUE(LogLines().first().endsWith("Unable to connect with " + name + ": Connection refused"));
  EXPECT_FALSE(Log().isHidden());
  EXPECT_TRUE(Action("logPaneAction").isChecked());
  EXPECT_TRUE(errors.Reported.isEmpty());
  EXPECT_TRUE(Menu("closeMenu").actions().isEmpty());  // without reconnecting, nothing to stop
}

TEST_F(MainWindowLinks, AReceiverThatDropsTheLinkShowsAsLost) {
  Receiver receiver;
  Start({"-A127.0.0.1:" + receiver.PortText()});
  QTcpSocket* peer = receiver.Accept();
  ASSERT_TRUE(peer);
  const QString name = "Local (127.0.0.1|" + QString::fromStdString(receiver.PortText()) + ")";
  ASSERT_TRUE(WaitFor([&] { return LinkFields().size() == 1 && LinkFields()[0].startsWith(name + ": up, "); }));
  // Read first: a socket closed with unread bytes resets the connection instead.
  ASSERT_TRUE(WaitFor([&] { return peer->bytesAvailable() >= 4; }));
  peer->readAll();
  peer->disconnectFromHost();
  ASSERT_TRUE(
      WaitFor([&] { return LinkFields().size() == 1 && LinkFields()[0].startsWith(name + ": lost at 10:00:00"); }));
  EXPECT_TRUE(LogLines().first().endsWith(name + " lost: The receiver closed the connection"));
  EXPECT_FALSE(Log().isHidden());
  EXPECT_TRUE(errors.Reported.isEmpty());  // an orderly hang-up is no socket error
}

// A reset is a socket error of a link that was up: the error box and the error file get
// it, said as a loss, never as a failure to connect.
TEST_F(MainWindowLinks, AResetConnectionIsReportedAsSuch) {
  Receiver receiver;
  Start({"-A127.0.0.1:" + receiver.PortText()});
  QTcpSocket* peer = receiver.Accept();
  ASSERT_TRUE(peer);
  ASSERT_TRUE(WaitFor([&] { return CloseItemCount() == 1; }));
  Reset(*peer);
  const QString lost =
      "Local (127.0.0.1|" + QString::fromStdString(receiver.PortText()) + ")" + " lost: Connection reset by peer";
  ASSERT_TRUE(WaitFor([&] { return !errors.Reported.isEmpty(); }));
  EXPECT_EQ(errors.Reported, QStringList{"ESocketError: " + lost});
  EXPECT_TRUE(LogLines().first().endsWith(lost));
  EXPECT_TRUE(LogLines().filter("Unable to connect").isEmpty());
}

// Each link counts its own lines: the rate, the lines that are no packet and those that
// fail their check, with the totals in the field's tooltip.
TEST_F(MainWindowLinks, StatusFieldCountsTheLinksRejectedLines) {
  Receiver receiver;
  Start({"-A127.0.0.1:" + receiver.PortText()});
  QTcpSocket* peer = receiver.Accept();
  ASSERT_TRUE(peer);
  ASSERT_TRUE(WaitFor([&] { return CloseItemCount() == 1; }));
  const std::string lines = MakeLine(0x10, 1) + "\r" + MakeLine(0x10, 2) + "\r" + MakeLine(0x10, 3) + "\r" +
                            "THIS IS NO PACKET, NOT AT ALL\r" + DamagedLine(4) + "\r";
  peer->write(lines.data(), static_cast<qint64>(lines.size()));
  ASSERT_TRUE(WaitFor([&] { return Links().SupervisorAt(0).Tally().Lines() == 5; }));
  clock.AdvanceSeconds(1);  // the five lines came within the last whole second
  const QString name = "Local (127.0.0.1|" + QString::fromStdString(receiver.PortText()) + ")";
  EXPECT_TRUE(WaitFor([&] {
    return LinkFields() == QStringList{name + ": up, 5.0 lines/s, 1 malformed, 1 failed check"};
  })) << LinkFields().join('|').toStdString();
  EXPECT_TRUE(frm->findChild<QLabel*>("linkStatus")
                  ->toolTip()
                  .contains("Lines: 5\nReadings: 3\nMalformed: 1\nFailed check: 1"));
  EXPECT_EQ(model->SensorCount, 3);
}

// With ReconnectSec a lost link is tried again after 1 s, then 2 s, ...; it shows in the
// status field and at the end of the Close submenu, and comes back up by itself.
TEST_F(MainWindowLinks, ALostLinkReconnectsWhenTheReceiverComesBack) {
  WriteIni("[Settings]\r\nReconnectSec=1\r\n");
  auto receiver = std::make_unique<Receiver>();
  const int port = receiver->Port();
  Start({"-A127.0.0.1:" + std::to_string(port)});
  ASSERT_TRUE(receiver->Accept());
  ASSERT_TRUE(WaitFor([&] { return CloseItemCount() == 1; }));
  const QString name = QString("Local (127.0.0.1|%1)").arg(port);
  receiver.reset();  // the receiver and its connection go away

  ASSERT_TRUE(WaitFor([&] { return LinkFields() == QStringList{name + ": lost at 10:00:00, reconnecting in 1 s"}; }))
      << LinkFields().join('|').toStdString();
  EXPECT_EQ(CloseItems(), (QStringList{"", name + ", reconnecting"}));  // after a separator
  // The first try finds nothing listening and waits twice as long.
  ASSERT_TRUE(WaitFor([&] { return LinkFields() == QStringList{name + ": connection refused, reconnecting in 2 s"}; }))
      << LinkFields().join('|').toStdString();
  EXPECT_TRUE(LogLines().first().endsWith("Unable to connect with " + name + ": Connection refused"));

  Receiver back(port);
  ASSERT_TRUE(back.Accept());
  ASSERT_TRUE(WaitFor([&] { return CloseItems() == QStringList{"Local"}; }))
      << CloseItems().join('|').toStdString() << LinkFields().join('|').toStdString()
      << LogLines().join('\n').toStdString();
  EXPECT_TRUE(WaitFor([&] { return LinkFields().size() == 1 && LinkFields()[0].startsWith(name + ": up"); }));
  EXPECT_EQ(Links().EntryOrdinalOf(Links().At(0)), 254);
}

TEST_F(MainWindowLinks, CloseStopsALinkWaitingToReconnect) {
  WriteIni("[Settings]\r\nReconnectSec=60\r\n");
  const int port = RefusingPort();
  Start({"-A127.0.0.1:" + std::to_string(port)});
  const QString name = QString("Local (127.0.0.1|%1)").arg(port);
  ASSERT_TRUE(
      WaitFor([&] { return LinkFields() == QStringList{name + ": connection refused, reconnecting in 60 s"}; }));
  ASSERT_TRUE(Menu("closeMenu").isEnabled());
  Menu("closeMenu").actions().last()->trigger();
  EXPECT_TRUE(WaitFor([&] { return LinkFields().isEmpty(); }));
  EXPECT_FALSE(Links().SupervisorAt(0).Reconnecting());
  EXPECT_TRUE(Menu("closeMenu").actions().isEmpty());
  EXPECT_FALSE(Menu("closeMenu").isEnabled());
}

// A serial link names its device in its field and in the line that says it was lost.
TEST_F(MainWindowLinks, ASerialDeviceThatGoesAwayIsShownWithItsDevice) {
  PtyPair pty;
  if (!pty.Start()) GTEST_SKIP() << NoSocat;
  Start();
  dialogs.Serial = [&] { return SerialChoice{3, pty.LinkEnd()}; };
  Action("serialAction").trigger();
  const QString name = QString::fromStdString("Serial: 3 (" + pty.LinkEnd() + ")");
  ASSERT_TRUE(WaitFor([&] { return LinkFields().size() == 1 && LinkFields()[0].startsWith(name + ": up"); }))
      << LinkFields().join('|').toStdString();
  pty.Stop();
  ASSERT_TRUE(
      WaitFor([&] { return LinkFields().size() == 1 && LinkFields()[0].startsWith(name + ": lost at 10:00:00"); }));
  EXPECT_TRUE(LogLines().first().contains(name + " lost: ")) << LogLines().first().toStdString();
  EXPECT_TRUE(errors.Reported.isEmpty());
}

}  // namespace
