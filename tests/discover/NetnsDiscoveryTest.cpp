// Broadcast and multicast over real sockets. Runs only inside the private
// network namespace made by netns_run.sh (snt0 10.77.0.1 <-> snt1 10.77.0.2,
// default route on snt0), so nothing reaches the machine's real interfaces.
#include <gtest/gtest.h>

#include <QNetworkInterface>
#include <cstdlib>

#include "DiscoveryFixtures.h"
#include "discover/DiscoveryPass.h"
#include "discover/MulticastTransport.h"
#include "discover/UdpError.h"
#include "discover/UdpTransport.h"

using namespace discover;

namespace {

constexpr char ValidReply[] = "<DISC><ID>Tank</ID><Type>er</Type><IP>10.77.0.2</IP></DISC>";

QString Env(const char* name) { return QString::fromLocal8Bit(std::getenv(name)); }

// Links that are up besides those netns_run.sh builds (fallback tunnel links
// of a fresh namespace stay down).
QStringList ForeignLinks() {
  const QStringList ours{"lo", "snt0", "snt1"};
  QStringList foreign;
  for (const QNetworkInterface& link : QNetworkInterface::allInterfaces())
    if (link.flags().testFlag(QNetworkInterface::IsUp) && !ours.contains(link.name())) foreign << link.name();
  return foreign;
}

class NetnsDiscovery : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::getenv("SNT_IN_NETNS"))
      GTEST_SKIP() << "sends broadcast and multicast: run through tests/discover/netns_run.sh (needs root)";
    // The variable alone proves nothing: never broadcast where real links exist.
    const QStringList foreign = ForeignLinks();
    ASSERT_TRUE(foreign.isEmpty()) << "refusing to broadcast: SNT_IN_NETNS is set, but links outside the private "
                                      "namespace exist ("
                                   << foreign.join(", ").toStdString() << "); run through netns_run.sh";
    Local = Env("SNT_NETNS_LOCAL");
    Peer = Env("SNT_NETNS_PEER");
    ASSERT_FALSE(Local.isEmpty() || Peer.isEmpty());
  }

  QString Local;
  QString Peer;
  const quint16 Port = FreeUdpPort();
};

// The permission exists only for the send to "255.255.255.255" and is taken
// back after it: a subnet broadcast right afterwards is refused by the stack.
TEST_F(NetnsDiscovery, BroadcastPermissionPerSend) {
  DeviceResponder devices(Port);
  ASSERT_TRUE(devices.Listen("255.255.255.255"));
  UdpTransport media;
  media.SetPort(Port);
  ASSERT_NO_THROW(media.Open());
  const QByteArray request = Bytes({0xC3, 0x3C, 0x00, 0x00, 0x00, 0x01});
  media.Send(request);
  ASSERT_TRUE(devices.WaitForCount(1));
  EXPECT_EQ(devices.Requests[0].Data, request);

  media.SetAddress("10.77.0.255");
  try {
    media.Send(request);
    FAIL() << "a subnet broadcast without permission was sent";
  } catch (const UdpError& e) {
    EXPECT_NE(std::string(e.what()).find("10.77.0.255:" + std::to_string(Port)), std::string::npos) << e.what();
  }
  // The failed send leaves no permission behind either.
  EXPECT_THROW(media.Send(request), UdpError);

  media.SetAddress("255.255.255.255");
  const std::size_t before = devices.Requests.size();
  media.Send(request);
  EXPECT_TRUE(devices.WaitForCount(before + 1));
}

TEST_F(NetnsDiscovery, BroadcastPassFindsDevice) {
  DeviceResponder device(Port);
  ASSERT_TRUE(device.Listen("255.255.255.255"));
  ASSERT_TRUE(device.ReplyFrom(Peer));
  device.Reply = ReplyDatagram(ValidReply);
  DiscoveryPass pass(DiscoveryMode::Broadcast);
  ASSERT_NO_THROW(pass.Open(Port));
  RecordListener listener(1, nullptr);
  listener.Listen(pass);
  pass.Start(5000);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !listener.Records.empty(); }, 3000));
  pass.Start(0);
  const DeviceRecord& rec = listener.Records[0];
  EXPECT_EQ(Text(rec.Name, NameWidth), "Tank");
  EXPECT_EQ(rec.Type, DeviceType::EthernetKreloRepeater);
  EXPECT_EQ(QString::fromStdString(Text(rec.RemoteIpAddress, AddressWidth)), Peer);
  EXPECT_EQ(rec.RemoteUdpPort, device.ReplyPort());
  EXPECT_EQ(device.Requests[0].Data, Bytes({0xC3, 0x3C, 0x00, 0x00, 0x00, 0x00}));
}

// Time-to-live 1 and loopback on: the group member sees hop limit 1, and the
// machine's own request comes back to its own receiver.
TEST_F(NetnsDiscovery, MulticastSendsWithTtlOneAndLoopback) {
  DeviceResponder member(Port);
  ASSERT_TRUE(member.Listen("224.255.255.255"));
  ASSERT_TRUE(member.JoinGroup("224.255.255.255"));
  MulticastTransport media;
  std::vector<QByteArray> own;
  QObject::connect(&media, &DatagramTransport::datagramReceived, [&](const QByteArray& data) { own.push_back(data); });
  EXPECT_EQ(media.Address(), "224.255.255.255");
  media.SetPort(Port);
  ASSERT_NO_THROW(media.Open());
  const QByteArray request = Bytes({0xC3, 0x3C, 0x00, 0x00, 0x00, 0x09});
  media.Send(request);
  ASSERT_TRUE(member.WaitForCount(1));
  EXPECT_EQ(member.Requests[0].Data, request);
  EXPECT_EQ(member.Requests[0].HopLimit, 1);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !own.empty(); }, 3000));
  EXPECT_EQ(own[0], request);

  // Closed: the receiver stays joined but nothing is handed on.
  media.Close();
  own.clear();
  QUdpSocket other;
  other.writeDatagram(request, QHostAddress("224.255.255.255"), Port);
  ASSERT_TRUE(member.WaitForCount(2));
  QTest::qWait(100);
  EXPECT_TRUE(own.empty());
}

TEST_F(NetnsDiscovery, MulticastPassFindsDeviceAndDropsOwnRequest) {
  DeviceResponder device(Port);
  ASSERT_TRUE(device.Listen("224.255.255.255"));
  ASSERT_TRUE(device.JoinGroup("224.255.255.255"));
  ASSERT_TRUE(device.ReplyFrom(Peer));
  device.Reply = ReplyDatagram(ValidReply);
  DiscoveryPass pass(DiscoveryMode::Multicast);
  ASSERT_NO_THROW(pass.Open(Port));
  RecordListener listener(1, nullptr);
  listener.Listen(pass);
  pass.Start(200);
  ASSERT_TRUE(device.WaitForCount(2));
  ASSERT_TRUE(QTest::qWaitFor([&] { return listener.Records.size() >= 2; }, 3000));
  pass.Start(0);
  QTest::qWait(100);
  // One record per reply: the pass's own looped-back requests are not records.
  EXPECT_EQ(listener.Records.size(), device.Requests.size());
  EXPECT_EQ(QString::fromStdString(Text(listener.Records[0].RemoteIpAddress, AddressWidth)), Peer);
}

}  // namespace
