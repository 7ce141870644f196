// Broadcast, multicast and subnet sweeps over real sockets. Runs only inside the private
// network namespace made by netns_run.sh (snt0 10.77.0.1 cabled to device network 1 at
// 10.77.0.2, default route on snt0; snt2 10.78.0.1/20 cabled to device network 2), so
// nothing reaches the machine's real interfaces. The devices' sockets are made inside
// the device networks' namespaces.
#include <gtest/gtest.h>

#include <QNetworkInterface>
#include <cstdlib>

#include "DiscoveryFixtures.h"
#include "discover/DiscoveryPass.h"
#include "discover/MulticastTransport.h"
#include "discover/UdpError.h"
#include "discover/UdpTransport.h"
#include "discover/core/DiscoveryActivity.h"

using namespace discover;

namespace {

constexpr char ValidReply[] = "<DISC><ID>Tank</ID><Type>er</Type><IP>10.77.0.2</IP></DISC>";

QString Env(const char* name) { return QString::fromLocal8Bit(std::getenv(name)); }

int SeqOf(const QByteArray& request) {
  return (static_cast<uint8_t>(request[4]) << 8) | static_cast<uint8_t>(request[5]);
}

// Links that are up besides those netns_run.sh builds (fallback tunnel links
// of a fresh namespace stay down).
QStringList ForeignLinks() {
  const QStringList ours{"lo", "snt0", "snt2"};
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
    PeerNs = Env("SNT_NETNS_PEER_NS").toStdString();
    Peer2 = Env("SNT_NETNS_PEER2");
    Peer2Ns = Env("SNT_NETNS_PEER2_NS").toStdString();
    ASSERT_FALSE(Local.isEmpty() || Peer.isEmpty() || PeerNs.empty() || Peer2.isEmpty() || Peer2Ns.empty());
  }

  QString Local;
  QString Peer;
  std::string PeerNs;
  QString Peer2;
  std::string Peer2Ns;
  const quint16 Port = FreeUdpPort();
};

// The permission exists only for the send to "255.255.255.255" and is taken
// back after it: a subnet broadcast right afterwards is refused by the stack.
TEST_F(NetnsDiscovery, BroadcastPermissionPerSend) {
  DeviceResponder devices(Port);
  ASSERT_TRUE(devices.Listen("255.255.255.255", PeerNs));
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
  ASSERT_TRUE(device.Listen("255.255.255.255", PeerNs));
  ASSERT_TRUE(device.ReplyFrom(Peer, PeerNs));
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
  ASSERT_TRUE(member.Listen("224.255.255.255", PeerNs));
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
  ASSERT_TRUE(device.Listen("224.255.255.255", PeerNs));
  ASSERT_TRUE(device.JoinGroup("224.255.255.255"));
  ASSERT_TRUE(device.ReplyFrom(Peer, PeerNs));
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

// A request to 255.255.255.255 leaves through the default route's network only; the
// same request, sequence number and all, goes to the broadcast address of every other
// subnet of the PC.
TEST_F(NetnsDiscovery, BroadcastReachesTheSubnetOfEveryInterface) {
  DeviceResponder first(Port), second(Port);
  ASSERT_TRUE(first.Listen("255.255.255.255", PeerNs));  // hears the limited broadcast only
  ASSERT_TRUE(second.Listen("0.0.0.0", Peer2Ns));        // hears whatever reaches network 2
  DiscoveryPass pass(DiscoveryMode::Broadcast);
  ASSERT_NO_THROW(pass.Open(Port));
  std::vector<std::exception_ptr> failures;
  QObject::connect(&pass, &DiscoveryPass::requestFailed, [&](std::exception_ptr e) { failures.push_back(e); });
  pass.Start(300);
  ASSERT_TRUE(second.WaitForCount(2));
  // The status names them.
  EXPECT_EQ(DescribeActivity(pass.Activity()),
            "Broadcast to 255.255.255.255, 10.77.0.255 and 10.78.15.255 on UDP port " + std::to_string(Port) +
                ", every 300 ms");
  pass.Start(0);
  ASSERT_GE(first.Requests.size(), 2u);
  for (std::size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(first.Requests[i].Data, second.Requests[i].Data) << i;
    EXPECT_EQ(second.Requests[i].Data, Bytes({0xC3, 0x3C, 0x00, 0x00, 0x00, static_cast<uint8_t>(i)}));
  }
  EXPECT_EQ(pass.SeqNo(), 2);
  EXPECT_TRUE(failures.empty());
}

// Refresh in Scan Subnet starts the sweep again from its first address; the broadcast
// addresses (the end marks) are never probed, so no request is refused.
TEST_F(NetnsDiscovery, SubnetSweepRestartsFromItsFirstAddress) {
  DeviceResponder first(Port), second(Port);
  ASSERT_TRUE(first.Listen("0.0.0.0", PeerNs));
  ASSERT_TRUE(second.Listen(Peer2, Peer2Ns));
  DiscoveryPass pass(DiscoveryMode::ScanSubnet);
  pass.SetSubnetLimit(300);
  ASSERT_NO_THROW(pass.Open(Port));
  std::vector<std::exception_ptr> failures;
  QObject::connect(&pass, &DiscoveryPass::requestFailed, [&](std::exception_ptr e) { failures.push_back(e); });
  pass.Start(60000);
  const DiscoveryActivity plan = pass.Activity();
  ASSERT_EQ(plan.Ranges.size(), 2u);
  EXPECT_EQ(RangeText(plan.Ranges[0]), "10.77.0.1 - 10.77.0.254");
  EXPECT_EQ(RangeText(plan.Ranges[1]), "10.78.0.1 - 10.78.1.44");
  EXPECT_EQ(pass.CappedSubnets().size(), 1u);
  ASSERT_TRUE(first.WaitForCount(1));
  pass.Restart();
  ASSERT_TRUE(first.WaitForCount(2));
  EXPECT_TRUE(second.Requests.empty()) << "network 2 comes after all of network 1";
  ASSERT_TRUE(second.WaitForCount(1, 8000));
  EXPECT_EQ(second.Requests[0].To, Peer2);
  pass.Start(0);
  EXPECT_EQ(first.Requests.size(), 2u);
  EXPECT_EQ(SeqOf(first.Requests[0].Data), 1);  // after 10.77.0.1, the PC itself
  EXPECT_GT(SeqOf(first.Requests[1].Data), SeqOf(first.Requests[0].Data));
  EXPECT_TRUE(failures.empty()) << failures.size() << " requests refused";
}

}  // namespace
