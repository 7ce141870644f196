/*
 * Tests TcpLink against a QTcpServer listening on loopback at a port the system picks. The fixture
 * records every signal the link raises. Connect opens the link and keeps the server's accepted
 * socket as peer, and Send and ReadAtLeast act as the receiver on that socket. The tests cover
 * keep-alive bytes on connect and on each period, line assembly across segments with a cap on
 * pending bytes, how an orderly hang-up and a reset are reported through lost, refused and
 * out-of-range ports reported through failed, Description naming, and deleting a link from inside
 * its own signals.
 */
#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <sys/socket.h>

#include <memory>
#include <string>
#include <vector>

#include "traffic/links/TcpLink.h"

using namespace traffic;

namespace {
constexpr int WaitMs = 5000;
const std::string Line = "cc1078563412000000000000CFBB00,3,Hall,Tank";
const std::string Line2 = "4001020304050607080000EFAD00";

// QTest::qWaitFor sleeps 10 ms after each pass over the events; a link that reads in
// 2 KB slices needs hundreds of passes for a megabyte, so run the loop without sleeping.
bool WaitFor(const std::function<bool()>& condition) {
  QDeadlineTimer deadline(WaitMs);
  // The condition is tested before any event runs, so one that already holds returns at once.
  while (!condition()) {
    if (deadline.hasExpired()) return false;
    QTest::qWait(1);
  }
  return true;
}

// A TCP link to a server on 127.0.0.1 with everything the link reports recorded.
class TcpLinkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Port 0 lets the system choose a free port, which serverPort then reports.
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    link = std::make_unique<TcpLink>("127.0.0.1", server.serverPort());
    Record(*link);
  }

  void Record(TcpLink& target) {
    QObject::connect(&target, &ReceiverLink::lineReceived, [this](const std::string& line) { lines.push_back(line); });
    QObject::connect(&target, &ReceiverLink::stateChanged, [this](LinkState state) { states.push_back(state); });
    QObject::connect(&target, &ReceiverLink::message, [this](const std::string& text) { messages.push_back(text); });
    QObject::connect(&target, &ReceiverLink::failed, [this](const std::string& reason) { failures.push_back(reason); });
    QObject::connect(&target, &ReceiverLink::lost, [this](const std::string& reason, bool byError) {
      // The "(error)" suffix puts the byError flag into the string, so one vector comparison
      // checks both.
      losses.push_back(reason + (byError ? " (error)" : ""));
    });
  }

  // Opens the link to the server and returns the server's end once the link is open.
  QTcpSocket* Connect() {
    link->Open();
    // First the server must have accepted the connection, then the link must have raised its first
    // state; either timeout returns null, which tests stop on with ASSERT_NE.
    if (!WaitFor([&] { return server.hasPendingConnections(); })) return nullptr;
    // reset deletes the previous peer socket when Connect is called again on a reopened link.
    peer.reset(server.nextPendingConnection());
    if (!WaitFor([&] { return !states.empty(); })) return nullptr;
    return peer.get();
  }

  QByteArray ReadAtLeast(int count) {
    QByteArray got;
    // Bytes may arrive over several passes, so they are appended each time. On timeout, whatever
    // has arrived is returned and the caller's comparison fails.
    WaitFor([&] {
      got += peer->readAll();
      return got.size() >= count;
    });
    return got;
  }

  void Send(const std::string& bytes) {
    peer->write(bytes.data(), static_cast<qint64>(bytes.size()));
    // flush writes to the socket at once instead of waiting for the event loop.
    peer->flush();
  }

  QTcpServer server;
  std::unique_ptr<QTcpSocket> peer;
  std::unique_ptr<TcpLink> link;
  std::vector<std::string> lines;
  std::vector<LinkState> states;
  std::vector<std::string> messages;
  std::vector<std::string> failures;
  std::vector<std::string> losses;
};

// A QByteArray copy of the link's keep-alive bytes, so it compares directly with what the peer
// reads.
const QByteArray KeepAliveBytes(KeepAlive.data(), static_cast<int>(KeepAlive.size()));
}  // namespace

TEST_F(TcpLinkTest, ConnectRaisesOpenAndSendsKeepAliveAtOnceAndOnEveryTick) {
  // A 50 ms period set before connecting makes ticks come quickly.
  link->SetKeepAlivePeriod(50);
  ASSERT_NE(Connect(), nullptr);
  EXPECT_EQ(states, std::vector<LinkState>{LinkState::Open});
  EXPECT_TRUE(link->IsOpen());
  EXPECT_EQ(KeepAliveBytes, QByteArray("\x02US\r", 4));
  // Three 4-byte keep-alives give 12 bytes: one sent at connect and two from ticks. left(12)
  // ignores any that arrive later.
  EXPECT_EQ(ReadAtLeast(3 * 4).left(12), KeepAliveBytes.repeated(3));
  EXPECT_TRUE(messages.empty());
}

TEST_F(TcpLinkTest, DefaultPeriodSendsOneKeepAliveAtConnect) {
  ASSERT_NE(Connect(), nullptr);
  // With the default period the first bytes are exactly one keep-alive.
  EXPECT_EQ(ReadAtLeast(4), KeepAliveBytes);
}

TEST_F(TcpLinkTest, LinesWholeAndSplitAcrossSegments) {
  ASSERT_NE(Connect(), nullptr);
  // Two lines in one segment, each ended by CR, come out as two lines without the CR.
  Send(Line + "\r" + Line2 + "\r");
  ASSERT_TRUE(WaitFor([&] { return lines.size() == 2; }));
  EXPECT_EQ(lines, (std::vector<std::string>{Line, Line2}));

  // Longer than the old 33-character bound before its CR arrives.
  const std::string head = Line.substr(0, 40);
  Send(head);
  // Pending exposes the buffered partial line, so the test knows the first 40 characters arrived
  // on their own.
  ASSERT_TRUE(WaitFor([&] { return link->Pending() == head; }));
  Send(Line.substr(40) + "\r\n");
  ASSERT_TRUE(WaitFor([&] { return lines.size() == 3; }));
  // The LF after the CR adds nothing to the line.
  EXPECT_EQ(lines[2], Line);
}

TEST_F(TcpLinkTest, PeerHangingUpMidLineLosesTheLinkAndDropsThePartialLine) {
  ASSERT_NE(Connect(), nullptr);
  ReadAtLeast(4);  // a socket closed with unread bytes resets the connection instead
  // One whole line, then 20 characters of Line2 with no CR.
  Send(Line + "\r" + Line2.substr(0, 20));
  peer->disconnectFromHost();
  ASSERT_TRUE(WaitFor([&] { return states.size() == 2; }));
  EXPECT_EQ(states.back(), LinkState::Closed);
  EXPECT_EQ(lines, std::vector<std::string>{Line});
  EXPECT_FALSE(link->IsOpen());
  // An orderly hang-up has byError false, so the reason carries no suffix, and the unfinished
  // Line2 text is never emitted.
  EXPECT_EQ(losses, std::vector<std::string>{"The receiver closed the connection"});
  EXPECT_TRUE(messages.empty());
  EXPECT_TRUE(failures.empty());
}

// A receiver that resets the connection (SO_LINGER 0) is told apart from one that hangs
// up in order, which Qt reports alike.
TEST_F(TcpLinkTest, AResetConnectionIsLostByError) {
  ASSERT_NE(Connect(), nullptr);
  // SO_LINGER on with a 0 timeout makes close reset the connection instead of shutting it down in
  // order.
  const linger abortive{1, 0};
  ASSERT_EQ(setsockopt(static_cast<int>(peer->socketDescriptor()), SOL_SOCKET, SO_LINGER, &abortive, sizeof abortive),
            0);
  peer->close();
  ASSERT_TRUE(WaitFor([&] { return states.size() == 2; }));
  EXPECT_EQ(states.back(), LinkState::Closed);
  // A reset is reported with byError true, and its reason is the socket's own error text.
  EXPECT_EQ(losses, std::vector<std::string>{"Connection reset by peer (error)"});
  EXPECT_TRUE(failures.empty());
}

TEST_F(TcpLinkTest, CloseDisconnectsAndRaisesCloseWithoutALoss) {
  ASSERT_NE(Connect(), nullptr);
  link->Close();
  // Closed arrives through the event loop here, so it is awaited rather than checked right after
  // Close.
  ASSERT_TRUE(WaitFor([&] { return states.size() == 2; }));
  EXPECT_EQ(states.back(), LinkState::Closed);
  EXPECT_TRUE(WaitFor([&] { return peer->state() == QAbstractSocket::UnconnectedState; }));
  // Closing the link oneself raises no lost signal.
  EXPECT_TRUE(losses.empty());
}

// A link that went away opens again on the same object, as reconnecting does.
TEST_F(TcpLinkTest, ALostLinkOpensAgain) {
  ASSERT_NE(Connect(), nullptr);
  ReadAtLeast(4);
  peer->disconnectFromHost();
  ASSERT_TRUE(WaitFor([&] { return states.size() == 2; }));
  // Clearing states lets the check below see only the reopened link's own Open.
  states.clear();
  ASSERT_NE(Connect(), nullptr);
  EXPECT_EQ(states, std::vector<LinkState>{LinkState::Open});
  Send(Line + "\r");
  EXPECT_TRUE(WaitFor([&] { return lines.size() == 1; }));
}

TEST_F(TcpLinkTest, DescriptionIsLocalOnlyForLoopbackOnTheLocalRelayPort) {
  EXPECT_EQ(link->Description(), "TCP/IP: NA");  // not yet connected
  ASSERT_NE(Connect(), nullptr);
  const int port = server.serverPort();
  // The description format is "TCP/IP: host|port".
  EXPECT_EQ(link->Description(), "TCP/IP: 127.0.0.1|" + std::to_string(port));  // relay: 1070
  link->SetLocalRelayPort(port);
  // Only the loopback address on exactly the relay port is shown as "Local"; with port + 1 below
  // it goes back to the TCP/IP form.
  EXPECT_EQ(link->Description(), "Local");
  EXPECT_EQ(link->StatusName(), "Local (127.0.0.1|" + std::to_string(port) + ")");
  link->SetLocalRelayPort(port + 1);
  EXPECT_EQ(link->Description(), "TCP/IP: 127.0.0.1|" + std::to_string(port));
}

TEST_F(TcpLinkTest, RefusedConnectionFailsWithTheSocketsReasonAndStaysClosed) {
  const int port = server.serverPort();
  // With the server closed, connecting to its former port is refused.
  server.close();  // nothing listens there any more
  link->Open();
  // A refusal arrives through the event loop, so the test waits for failed.
  ASSERT_TRUE(WaitFor([&] { return !failures.empty(); }));
  EXPECT_EQ(failures, std::vector<std::string>{"Connection refused"});
  // StatusName still names host and port after the failure.
  EXPECT_EQ(link->StatusName(), "TCP/IP: 127.0.0.1|" + std::to_string(port));
  EXPECT_TRUE(states.empty());
  EXPECT_TRUE(losses.empty());
  EXPECT_TRUE(messages.empty());
  EXPECT_FALSE(link->IsOpen());
}

TEST_F(TcpLinkTest, PortNumberOutOfRangeIsNotConnected) {
  // 0 and 70000 both lie outside 1..65535.
  for (int port : {0, 70000}) {
    failures.clear();
    TcpLink outside("127.0.0.1", port);
    Record(outside);
    outside.Open();
    // This failure is raised inside Open itself, because it is checked without waiting.
    EXPECT_EQ(failures, std::vector<std::string>{"not a TCP port (1..65535)"}) << port;
    EXPECT_EQ(outside.StatusName(), "TCP/IP: 127.0.0.1|" + std::to_string(port));
    EXPECT_TRUE(states.empty()) << port;
  }
}

TEST_F(TcpLinkTest, MegabyteWithoutCrKeepsMemoryBounded) {
  ASSERT_NE(Connect(), nullptr);
  // One mebibyte with no CR anywhere in it.
  Send(std::string(1 << 20, 'Q'));
  ASSERT_TRUE(WaitFor([&] {
    peer->flush();
    // The peer is flushed each pass until every byte has gone out, and the link's pending text has
    // to sit at exactly MaxPending instead of growing.
    return peer->bytesToWrite() == 0 && link->Pending().size() == LineAssembly::MaxPending;
  }));
  // The leading CR ends the capped run as one line, so Line arrives as the second line.
  Send("\r" + Line + "\r");
  ASSERT_TRUE(WaitFor([&] { return lines.size() == 2; }));
  EXPECT_EQ(lines[1], Line);
}

// Whoever hears a link may end it from inside the link's own signals, with deleteLater:
// the socket is then still inside its signal, and nothing may reach the link after.
TEST(TcpLinkLifetime, EndedFromItsOwnSignalsWithoutHarm) {
  enum class Ending { PeerHangsUp, CloseCommand, EndedOnOpen, EndedOnLine };
  for (Ending ending : {Ending::PeerHangsUp, Ending::CloseCommand, Ending::EndedOnOpen, Ending::EndedOnLine}) {
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    // Each link is allocated with new and ended only by deleteLater from a handler.
    auto* link = new TcpLink("127.0.0.1", server.serverPort());
    bool deleted = false;
    QObject::connect(link, &QObject::destroyed, [&] { deleted = true; });
    bool open = false;
    QObject::connect(link, &ReceiverLink::stateChanged, [&](LinkState state) {
      if (state == LinkState::Open) open = true;
      // EndedOnOpen deletes the link as soon as it opens; every case also deletes it on Closed.
      if (state == LinkState::Closed || ending == Ending::EndedOnOpen) link->deleteLater();
    });
    // Any received line deletes the link, so EndedOnLine ends it from inside lineReceived.
    QObject::connect(link, &ReceiverLink::lineReceived, [&](const std::string&) { link->deleteLater(); });
    link->Open();
    // Both the accepted connection and the Open state are needed before the chosen ending is
    // applied.
    ASSERT_TRUE(WaitFor([&] { return server.hasPendingConnections() && open; }));
    std::unique_ptr<QTcpSocket> peer(server.nextPendingConnection());
    switch (ending) {
      case Ending::PeerHangsUp: peer->disconnectFromHost(); break;
      case Ending::CloseCommand: link->Close(); break;
      case Ending::EndedOnOpen: break;
      // Two lines in one write mean the second may be handled after deleteLater has already been
      // called from the first.
      case Ending::EndedOnLine: peer->write((Line + "\r" + Line + "\r").c_str()); break;
    }
    // The message identifies the failing case by its enum number.
    EXPECT_TRUE(WaitFor([&] { return deleted; })) << static_cast<int>(ending);
    QTest::qWait(20);  // lets deferred deletions and late socket events run
  }
}
