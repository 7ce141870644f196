// Receiver links as the main window opens, lists and closes them: command-line links
// and menu links to QTcpServers on 127.0.0.1, the Close submenu and the caption.
#include <QMenu>
#include <QTcpServer>
#include <QTcpSocket>

#include "toolkit/IniFile.h"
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

QStringList CloseItems(MainWindow& frm) {
  QStringList texts;
  for (QAction* a : frm.mniClose->actions()) texts << a->text();
  return texts;
}

class MainWindowLinks : public MainWindowFixture {
 protected:
  void SetUp() override {
    MainWindowFixture::SetUp();
    LocalPort = DefaultLocalPort;
  }
};

TEST_F(MainWindowLinks, CommandLineOpensLinksThatFeedTheList) {
  Receiver local, remote;
  Start({"-I" + local.PortText(), "-a127.0.0.1:1", "-A127.0.0.1:" + remote.PortText()});
  EXPECT_EQ(LocalPort, remote.Port());  // the last option sets it
  EXPECT_EQ(frm->Links().size(), 2u);
  QTcpSocket* a = local.Accept();
  QTcpSocket* b = remote.Accept();
  ASSERT_TRUE(a && b);
  ASSERT_TRUE(WaitFor([&] { return frm->mniClose->actions().size() == 2; }));
  EXPECT_TRUE(frm->mniClose->isEnabled());
  const QStringList items = CloseItems(*frm);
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
  Start({"-A127.0.0.1:" + first.PortText()});
  LocalPort = DefaultLocalPort;  // before it connects: describe it by its endpoint
  ASSERT_TRUE(first.Accept());
  ASSERT_TRUE(WaitFor([&] { return frm->mniClose->actions().size() == 1; }));
  frm->mnIPMenuClick([&] {
    auto* item = new QAction(frm.get());
    item->setData(QString("127.0.0.1|%1").arg(second.Port()));
    return item;
  }());
  ASSERT_TRUE(second.Accept());
  ASSERT_TRUE(WaitFor([&] { return frm->mniClose->actions().size() == 2; }));
  const QString d1 = QString("TCP/IP: 127.0.0.1|%1").arg(first.Port());
  const QString d2 = QString("TCP/IP: 127.0.0.1|%1").arg(second.Port());
  EXPECT_EQ(CloseItems(*frm), (QStringList{d1, d2}));
  EXPECT_EQ(frm->windowTitle(), "Traffic " + d1 + " " + d2);
  EXPECT_EQ(frm->Links()[1]->MenuPosition(), 1);

  frm->mniClose->actions()[0]->trigger();
  ASSERT_TRUE(WaitFor([&] { return frm->mniClose->actions().size() == 1; }));
  EXPECT_EQ(frm->windowTitle(), "Traffic  " + d2);
  EXPECT_EQ(CloseItems(*frm), QStringList{d2});
  EXPECT_EQ(frm->Links()[1]->MenuPosition(), 0);  // the decoder's entry number follows
  EXPECT_TRUE(frm->mniClose->isEnabled());
}

TEST_F(MainWindowLinks, AReceiverThatVanishesClosesItsLink) {
  Receiver receiver;
  Start({"-I" + receiver.PortText()});
  QTcpSocket* peer = receiver.Accept();
  ASSERT_TRUE(peer);
  ASSERT_TRUE(WaitFor([&] { return frm->mniClose->actions().size() == 1; }));
  EXPECT_EQ(frm->windowTitle(), "Traffic Local");
  peer->disconnectFromHost();
  EXPECT_TRUE(WaitFor([&] { return frm->mniClose->actions().isEmpty(); }));
  EXPECT_EQ(frm->windowTitle(), "Traffic ");
  EXPECT_FALSE(frm->mniClose->isEnabled());
}

TEST_F(MainWindowLinks, ErrorStateDropsTheItemButKeepsTheCaption) {
  Receiver receiver;
  Start({"-I" + receiver.PortText()});
  ASSERT_TRUE(receiver.Accept());
  ASSERT_TRUE(WaitFor([&] { return frm->mniClose->actions().size() == 1; }));
  ReceiverLink& link = *frm->Links()[0];
  frm->LinkStateChanged(link, LinkState::Error);
  EXPECT_EQ(link.MenuItem, nullptr);
  EXPECT_EQ(link.MenuPosition(), -1);
  EXPECT_TRUE(frm->mniClose->actions().isEmpty());
  EXPECT_FALSE(frm->mniClose->isEnabled());
  EXPECT_EQ(frm->windowTitle(), "Traffic Local");
}

TEST_F(MainWindowLinks, BadSendersOfTheCloseHandlerOnlyWriteToTheLog) {
  Start();
  QObject notAnItem;
  frm->mniCloseClick(&notAnItem);
  frm->mniCloseClick(frm->mniClearAll);
  // Opening the submenu runs the handler for the submenu's own item.
  emit frm->mniClose->aboutToShow();
  const QStringList log = frm->LogLines();
  EXPECT_TRUE(log[2].endsWith(" Bad Sender passed to mniCloseClick"));
  EXPECT_TRUE(log[1].endsWith(" Bad MenuItem passed to mniCloseClick"));
  EXPECT_TRUE(log[0].endsWith(" Bad MenuItem passed to mniCloseClick"));
}

TEST_F(MainWindowLinks, ConfirmedDialogRemembersTheEndpointEvenWhenUnreachable) {
  Receiver receiver;
  Start();
  const std::string unreachable = "127.0.0.1|1";  // nothing listens on port 1
  frm->AskTcpAddress = [] { return TcpChoice{"127.0.0.1", "1"}; };
  frm->mnSelectTCPIP->trigger();
  EXPECT_TRUE(WaitFor([&] {
    return frm->LogLines().first().endsWith("Unable to connect with TCP/IP: NA");
  }));
  frm->AskTcpAddress = [&] { return TcpChoice{"127.0.0.1", receiver.PortText()}; };
  frm->mnSelectTCPIP->trigger();
  ASSERT_TRUE(receiver.Accept());

  QStringList endpoints;
  for (QAction* a : frm->mniTcpIp->actions()) endpoints << a->text();
  EXPECT_EQ(endpoints, (QStringList{"Select TCP/IP", "127.0.0.1|1070", "127.0.0.1|1",
                                    QString::fromStdString("127.0.0.1|" + receiver.PortText())}));
  toolkit::IniFile ini(IniPath());
  EXPECT_EQ(ini.ReadString("IP Addresses", "1", ""), unreachable);

  // A remembered item opens its endpoint without asking and remembers nothing more.
  frm->AskTcpAddress = [] {
    ADD_FAILURE() << "no dialog for a remembered endpoint";
    return std::optional<TcpChoice>();
  };
  frm->mniTcpIp->actions()[3]->trigger();
  ASSERT_TRUE(receiver.Accept());
  EXPECT_EQ(frm->mniTcpIp->actions().size(), 4);
}

TEST_F(MainWindowLinks, CancelledDialogOpensAndRemembersNothing) {
  Start();
  const int logLines = frm->LogLines().size();
  frm->AskTcpAddress = [] { return std::optional<TcpChoice>(); };
  frm->mniTcpIpClick();
  frm->AskSerialPort = [] { return std::optional<SerialChoice>(); };
  frm->mniSerialClick();
  EXPECT_TRUE(frm->Links().empty());
  EXPECT_EQ(frm->mniTcpIp->actions().size(), 2);
  EXPECT_EQ(frm->LogLines().size(), logLines);
  EXPECT_FALSE(QFile::exists(QString::fromStdString(IniPath())));
}

TEST_F(MainWindowLinks, UnwritableSettingsRaiseButTheLinkStillOpens) {
  Receiver receiver;
  ASSERT_TRUE(QDir().mkdir(QString::fromStdString(IniPath())));  // refuses every write
  Start();
  frm->AskTcpAddress = [&] { return TcpChoice{"127.0.0.1", receiver.PortText()}; };
  EXPECT_THROW(
      {
        try {
          frm->mniTcpIpClick();
        } catch (const toolkit::IniFileError& e) {
          EXPECT_NE(std::string(e.what()).find("Unable to write to"), std::string::npos);
          throw;
        }
      },
      toolkit::IniFileError);
  EXPECT_EQ(frm->Links().size(), 1u);
  ASSERT_TRUE(receiver.Accept());
  EXPECT_TRUE(WaitFor([&] { return frm->mniClose->actions().size() == 1; }));
  EXPECT_EQ(frm->mniTcpIp->actions().size(), 2);  // not rebuilt
}

TEST_F(MainWindowLinks, ClosingTheWindowClosesEveryOpenLink) {
  Receiver one, two;
  Start({"-I" + one.PortText(), "-I" + two.PortText()});
  QTcpSocket* a = one.Accept();
  QTcpSocket* b = two.Accept();
  ASSERT_TRUE(a && b);
  ASSERT_TRUE(WaitFor([&] { return frm->mniClose->actions().size() == 2; }));
  frm->show();
  frm->close();
  EXPECT_TRUE(WaitFor([&] { return frm->mniClose->actions().isEmpty(); }));
  EXPECT_TRUE(WaitFor([&] {
    return a->state() == QAbstractSocket::UnconnectedState &&
           b->state() == QAbstractSocket::UnconnectedState;
  }));
}

}  // namespace
