// The discovery pass over loopback: request bytes and sequence numbers, the
// sweeps, reply filtering and announcing to listeners, debug lines, refusals and errors.
// Every request here goes to 127.0.0.0/8 (all of it is loopback on Linux); the pass's
// receiver binds 127.0.0.1, beside the devices bound to addresses of their own.
#include <gtest/gtest.h>

#include <QHostAddress>
#include <QLoggingCategory>

#include "DiscoveryFixtures.h"
#include "discover/DiscoveryPass.h"
#include "discover/MulticastTransport.h"
#include "discover/UdpTransport.h"
#include "toolkit/ErrorLog.h"

using namespace discover;

namespace {

constexpr char ValidReply[] = "<DISC><ID>Hall</ID><Type>KM</Type><Mac>00-A1</Mac></DISC>";

uint32_t Addr(const char* text) { return QHostAddress(QString::fromLatin1(text)).toIPv4Address(); }

// A datagram as the transport announces it, from any address (loopback cannot send
// from 192.168.1.51).
void Arrive(DiscoveryPass& pass, const QByteArray& datagram, const char* from, int port) {
  emit pass.Transport().datagramReceived(datagram, QString::fromLatin1(from), port);
}

uint16_t SeqOf(const QByteArray& request) {
  return static_cast<uint16_t>((static_cast<uint8_t>(request[4]) << 8) | static_cast<uint8_t>(request[5]));
}

// A pass in "Scan Range" mode (plain UDP) aimed at one loopback device.
class DiscoveryPassTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(Device.Listen("127.0.0.2"));
    Pass.Transport().SetAddress("127.0.0.2");
  }

  void OpenPass() {
    ASSERT_NO_THROW(Pass.Open(Port, LoopbackAddress));
    ASSERT_TRUE(Pass.IsOpen());
  }

  const quint16 Port = FreeUdpPort();
  DeviceResponder Device{Port};
  DiscoveryPass Pass{DiscoveryMode::ScanRange};
};

TEST_F(DiscoveryPassTest, CreatedClosedWithItsDefaults) {
  EXPECT_FALSE(Pass.IsOpen());
  EXPECT_EQ(Pass.IgnoreAddress(), "192.168.1.51");
  EXPECT_EQ(Pass.SeqNo(), 0);
  EXPECT_EQ(Pass.Mode(), DiscoveryMode::ScanRange);
  EXPECT_FALSE(Pass.TimerEnabled());
  EXPECT_EQ(Pass.TimerInterval(), 0);
  EXPECT_EQ(Pass.RangeStart(), 0u);
  EXPECT_NE(dynamic_cast<UdpTransport*>(&Pass.Transport()), nullptr);
  DiscoveryPass multicast(DiscoveryMode::Multicast);
  EXPECT_NE(dynamic_cast<MulticastTransport*>(&multicast.Transport()), nullptr);
}

TEST_F(DiscoveryPassTest, SequenceNumberCountsAndWraps) {
  OpenPass();
  EXPECT_TRUE(Pass.SendRequest());
  EXPECT_TRUE(Pass.SendRequest());
  ASSERT_TRUE(Device.WaitForCount(2));
  EXPECT_EQ(Device.Requests[0].Data, Bytes({0xC3, 0x3C, 0x00, 0x00, 0x00, 0x00}));
  EXPECT_EQ(Device.Requests[1].Data, Bytes({0xC3, 0x3C, 0x00, 0x00, 0x00, 0x01}));

  // The rest of the 65536 go elsewhere on loopback (the pass's own receiver drops them).
  Pass.Transport().SetAddress("127.0.0.3");
  for (int i = 2; i < 65536; ++i) Pass.SendRequest();
  EXPECT_EQ(Pass.SeqNo(), 0);
  Pass.Transport().SetAddress("127.0.0.2");
  Pass.SendRequest();
  ASSERT_TRUE(Device.WaitForCount(3));
  EXPECT_EQ(Device.Requests[2].Data, Bytes({0xC3, 0x3C, 0x00, 0x00, 0x00, 0x00}));
}

TEST_F(DiscoveryPassTest, ClosedPassRefuses) {
  std::vector<int> order;
  RecordListener listener(1, &order);
  EXPECT_FALSE(Pass.SendRequest());

  OpenPass();
  listener.Listen(Pass);
  Pass.Close();
  EXPECT_FALSE(Pass.IsOpen());
  EXPECT_FALSE(Pass.SendRequest());
  // The timer goes on ticking but sends nothing, and replies are no longer delivered.
  Pass.SetRange(Addr("127.0.0.2"), Addr("127.0.0.9"));
  Pass.Start(50);
  QUdpSocket device;
  ASSERT_TRUE(device.bind(QHostAddress("127.0.0.4"), 0));
  device.writeDatagram(ReplyDatagram(ValidReply), QHostAddress::LocalHost, Port);
  QTest::qWait(300);
  EXPECT_TRUE(Device.Requests.empty());
  EXPECT_TRUE(listener.Records.empty());
}

TEST_F(DiscoveryPassTest, ReplyReachesEveryListenerInRegistrationOrder) {
  OpenPass();
  std::vector<int> order;
  RecordListener first(1, &order), second(2, &order), third(3, &order);
  second.Listen(Pass);
  first.Listen(Pass);
  third.Listen(Pass);
  Device.Reply = ReplyDatagram(ValidReply);
  Pass.SendRequest();
  ASSERT_TRUE(QTest::qWaitFor([&] { return order.size() == 3; }, 3000));
  EXPECT_EQ(order, (std::vector<int>{2, 1, 3}));
  for (const RecordListener* l : {&first, &second, &third}) {
    ASSERT_EQ(l->Records.size(), 1u);
    EXPECT_EQ(Text(l->Records[0].Name, NameWidth), "Hall");
    EXPECT_EQ(l->Records[0].Type, DeviceType::KreloManager);
    EXPECT_EQ(Text(l->Records[0].RemoteIpAddress, AddressWidth), "127.0.0.2");
    EXPECT_EQ(l->Records[0].RemoteUdpPort, Port);
  }
}

TEST_F(DiscoveryPassTest, ListenerGoneBeforeDeliveryIsSkipped) {
  OpenPass();
  std::vector<int> order;
  auto gone = std::make_unique<RecordListener>(1, &order);
  RecordListener stays(2, &order);
  gone->Listen(Pass);
  stays.Listen(Pass);
  Arrive(Pass, ReplyDatagram(ValidReply), "127.0.0.5", Port);
  gone.reset();  // after the record was announced, before the event loop delivers it
  QCoreApplication::processEvents();
  EXPECT_EQ(order, (std::vector<int>{2}));
}

// Foreign datagrams are dropped silently; only the valid reply is posted.
TEST_F(DiscoveryPassTest, ForeignDatagramsDropped) {
  OpenPass();
  RecordListener listener(1, nullptr);
  listener.Listen(Pass);
  QUdpSocket device;
  ASSERT_TRUE(device.bind(QHostAddress("127.0.0.6"), 0));
  const QByteArray dropped[] = {
      Bytes({0x11, 0x22, 0x33, 0x01}) + ValidReply,  // no magic byte matches
      Bytes({0xC3, 0x3C, 0x00, 0x00, 0x00, 0x07}),   // a request
      Bytes({0xC3, 0x3C, 0x00}),
      QByteArray(),
      ReplyDatagram("<disc/>"),
      ReplyDatagram("<DISC><ID>x</DISC>"),
      ReplyDatagram(std::string(60000, '<')),
  };
  for (const QByteArray& d : dropped) device.writeDatagram(d, QHostAddress::LocalHost, Port);
  device.writeDatagram(Bytes({0x00, 0x00, 0x00, 0x01}) + QByteArray("<DISC><ID>ok</ID></DISC>\0<junk", 31),
                       QHostAddress::LocalHost, Port);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !listener.Records.empty(); }, 3000));
  QTest::qWait(50);
  ASSERT_EQ(listener.Records.size(), 1u);
  EXPECT_EQ(Text(listener.Records[0].Name, NameWidth), "ok");
  EXPECT_EQ(Text(listener.Records[0].RemoteIpAddress, AddressWidth), "127.0.0.6");

  // The ignored address is dropped even with a valid reply.
  Arrive(Pass, ReplyDatagram(ValidReply), "192.168.1.51", Port);
  Arrive(Pass, ReplyDatagram(ValidReply), "192.168.1.52", Port);
  QCoreApplication::processEvents();
  ASSERT_EQ(listener.Records.size(), 2u);
  EXPECT_EQ(Text(listener.Records[1].RemoteIpAddress, AddressWidth), "192.168.1.52");
}

std::vector<std::string> DebugLines;

void CaptureDebug(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (type == QtDebugMsg && QByteArray(context.category) == "discover.pass")
    DebugLines.push_back(message.toStdString());
}

// The debug lines appear only when QT_LOGGING_RULES (here the same rules set in code)
// turns the category on, and only for replies somebody listens to.
TEST_F(DiscoveryPassTest, DebugLinesOnlyWhenOnAndWithListeners) {
  DebugLines.clear();
  const QtMessageHandler previous = qInstallMessageHandler(CaptureDebug);
  OpenPass();
  QLoggingCategory::setFilterRules("discover.pass.debug=true");
  Arrive(Pass, ReplyDatagram("<DISC/>"), "127.0.0.2", Port);
  EXPECT_TRUE(DebugLines.empty());

  RecordListener listener(1, nullptr);
  listener.Listen(Pass);
  Arrive(Pass, ReplyDatagram("<X/>"), "127.0.0.2", Port);
  Arrive(Pass, ReplyDatagram("<DISC/>"), "127.0.0.2", Port);
  QLoggingCategory::setFilterRules("");
  Arrive(Pass, ReplyDatagram("<DISC/>"), "127.0.0.2", Port);
  qInstallMessageHandler(previous);
  EXPECT_EQ(DebugLines, (std::vector<std::string>{" ParsePostDiscXML = <X/>", " ParsePostDiscXML = <DISC/>",
                                                  "Sucessfully Parsed XML"}));
}

TEST_F(DiscoveryPassTest, StartZeroStopsTheTimer) {
  OpenPass();
  Pass.SetRange(Addr("127.0.0.2"), Addr("127.0.0.3"));
  Pass.Start(1000);
  EXPECT_TRUE(Pass.TimerEnabled());
  EXPECT_EQ(Pass.TimerInterval(), DiscoveryPass::SweepTickMs);
  Pass.Start(0);
  EXPECT_FALSE(Pass.TimerEnabled());
  EXPECT_EQ(Pass.TimerInterval(), 0);
  QTest::qWait(100);
  EXPECT_TRUE(Device.Requests.empty());
}

// The repeat modes send at Start and on every tick; here mode "Broadcast"
// aimed at a loopback address, as its limited broadcast may only go out in a namespace.
TEST(DiscoveryPassRepeat, RepeatsEveryIntervalFromStart) {
  const quint16 port = FreeUdpPort();
  DeviceResponder device(port);
  ASSERT_TRUE(device.Listen("127.0.0.2"));
  DiscoveryPass pass(DiscoveryMode::Broadcast);
  pass.Transport().SetAddress("127.0.0.2");
  ASSERT_NO_THROW(pass.Open(port, LoopbackAddress));
  pass.Start(100);
  EXPECT_EQ(pass.SeqNo(), 1);  // the first request goes out at once
  ASSERT_TRUE(device.WaitForCount(4));
  pass.Start(0);
  for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(SeqOf(device.Requests[i].Data), i);
  EXPECT_GE(device.Requests[3].AtMs - device.Requests[0].AtMs, 250);
}

// Scan List without a list repeats like Broadcast (aimed at loopback here, so that no
// broadcast leaves the machine); with a list it sweeps the list and pauses.
TEST(DiscoveryPassRepeat, ScanListBroadcastsWithoutAListAndSweepsOne) {
  const quint16 port = FreeUdpPort();
  DeviceResponder device(port);
  for (const char* a : {"127.0.0.2", "127.0.0.7", "127.0.0.8"}) ASSERT_TRUE(device.Listen(a));
  {
    DiscoveryPass pass(DiscoveryMode::ScanList);
    EXPECT_FALSE(pass.Sweeps());
    pass.Transport().SetAddress("127.0.0.2");
    ASSERT_NO_THROW(pass.Open(port, LoopbackAddress));
    pass.Start(100);
    EXPECT_EQ(pass.TimerInterval(), 100);
    ASSERT_TRUE(device.WaitForCount(3));
    EXPECT_EQ(pass.RequestPeriodMs(), 100);
  }
  device.Requests.clear();
  DiscoveryPass pass(DiscoveryMode::ScanList);
  pass.SetScanList({InclusiveRange(Addr("127.0.0.8"), Addr("127.0.0.8")),
                    InclusiveRange(Addr("127.0.0.2"), Addr("127.0.0.2")),
                    InclusiveRange(Addr("127.0.0.7"), Addr("127.0.0.8"))});
  EXPECT_TRUE(pass.Sweeps());
  ASSERT_NO_THROW(pass.Open(port, LoopbackAddress));
  pass.Start(300);
  EXPECT_EQ(pass.SeqNo(), 0);  // a sweep sends nothing at Start
  ASSERT_TRUE(device.WaitForCount(8, 5000));
  EXPECT_EQ(pass.RequestPeriodMs(), 5 * DiscoveryPass::SweepTickMs + 300);
  pass.Start(0);
  std::vector<QString> to;
  for (const auto& r : device.Requests) to.push_back(r.To);
  EXPECT_EQ(to, (std::vector<QString>{"127.0.0.8", "127.0.0.2", "127.0.0.7", "127.0.0.8", "127.0.0.8", "127.0.0.2",
                                      "127.0.0.7", "127.0.0.8"}));
  EXPECT_GE(device.Requests[4].AtMs - device.Requests[3].AtMs, 200);  // the pause between rounds
}

// A request the timer cannot send is announced instead of being thrown through the
// timer's signal; the pass goes on ticking.
TEST(DiscoveryPassErrors, RefusedSendOnATickIsAnnounced) {
  DiscoveryPass pass(DiscoveryMode::Broadcast);
  pass.Transport().SetAddress("127.0.0.2");
  ASSERT_NO_THROW(pass.Open(FreeUdpPort(), LoopbackAddress));
  std::vector<std::exception_ptr> errors;
  QObject::connect(&pass, &DiscoveryPass::requestFailed, [&](std::exception_ptr e) { errors.push_back(e); });
  pass.Start(50);
  pass.Transport().SetAddress("device.local");  // not an IPv4 address: every send is refused
  ASSERT_TRUE(QTest::qWaitFor([&] { return errors.size() >= 2; }, 3000));
  pass.Start(0);
  std::string errorClass, message;
  toolkit::DescribeError(errors[0], errorClass, message);
  EXPECT_EQ(errorClass, "EUDPError");
  EXPECT_NE(message.find("'device.local'"), std::string::npos) << message;
  EXPECT_EQ(pass.RequestsSent(), 1u);  // the one at Start
  EXPECT_GE(pass.RequestsFailed(), 2u);
}

// 127.0.0.254 .. 127.0.1.2: probes .254, .255 and 127.0.1.1 (host 0 skipped,
// the end mark never probed), waits the interval, and sweeps again.
TEST(DiscoveryPassSweep, ProbesRangeInOrderAndRepeats) {
  const quint16 port = FreeUdpPort();
  DeviceResponder devices(port);
  for (const char* a : {"127.0.0.254", "127.0.0.255", "127.0.1.0", "127.0.1.1", "127.0.1.2"})
    ASSERT_TRUE(devices.Listen(a)) << a;
  DiscoveryPass pass(DiscoveryMode::ScanRange);
  pass.SetRange(Addr("127.0.0.254"), Addr("127.0.1.2"));
  ASSERT_NO_THROW(pass.Open(port, LoopbackAddress));
  constexpr int Interval = 400;
  pass.Start(Interval);
  EXPECT_EQ(pass.SeqNo(), 0);  // nothing at Start
  ASSERT_TRUE(devices.WaitForCount(6, 5000));
  pass.Start(0);
  std::vector<QString> to;
  for (const auto& r : devices.Requests) to.push_back(r.To);
  const std::vector<QString> sweep{"127.0.0.254", "127.0.0.255", "127.0.1.1"};
  EXPECT_EQ(std::vector<QString>(to.begin(), to.begin() + 6),
            (std::vector<QString>{sweep[0], sweep[1], sweep[2], sweep[0], sweep[1], sweep[2]}));
  // Probes of one sweep follow each other closely; the next sweep waits the interval.
  const auto& r = devices.Requests;
  EXPECT_LT(r[2].AtMs - r[0].AtMs, Interval / 2);
  EXPECT_GE(r[3].AtMs - r[2].AtMs, Interval * 3 / 4);
}

TEST(DiscoveryPassSweep, EmptyRangeSendsNothing) {
  const quint16 port = FreeUdpPort();
  DeviceResponder device(port);
  ASSERT_TRUE(device.Listen("127.0.0.2"));
  DiscoveryPass pass(DiscoveryMode::ScanRange);
  pass.SetRange(Addr("127.0.0.2"), Addr("127.0.0.2"));
  ASSERT_NO_THROW(pass.Open(port, LoopbackAddress));
  pass.Start(30);
  QTest::qWait(200);
  EXPECT_TRUE(device.Requests.empty());
  EXPECT_EQ(pass.SeqNo(), 0);
}

// A sweep up to the top of the address space ends there instead of wrapping round to
// 0.0.0.1 (checked on a closed pass: nothing is sent).
TEST(DiscoveryPassSweep, SweepEndsAtTopOfAddressSpace) {
  DiscoveryPass pass(DiscoveryMode::ScanRange);
  pass.SetRange(0xFFFFFFFE, 0xFFFFFFFF);
  pass.Start(1000);
  pass.OnTimerTick();
  EXPECT_EQ(pass.Transport().Address(), "255.255.255.254");
  EXPECT_EQ(pass.Activity().Probed, 1u);
  pass.OnTimerTick();
  EXPECT_EQ(pass.TimerInterval(), 1000);
  EXPECT_FALSE(pass.Activity().Sweeping);
  pass.OnTimerTick();
  EXPECT_EQ(pass.Activity().Probed, 1u);  // the next round
  pass.Start(0);
}

// Refresh starts a sweep again from its first address, within a round and from the
// pause after it; the end mark is never probed.
TEST(DiscoveryPassSweep, RestartBeginsAtTheFirstAddress) {
  const quint16 port = FreeUdpPort();
  DeviceResponder devices(port);
  for (const char* a : {"127.0.3.1", "127.0.3.2", "127.0.3.3", "127.0.3.4", "127.0.3.5"})
    ASSERT_TRUE(devices.Listen(a)) << a;
  DiscoveryPass pass(DiscoveryMode::ScanRange);
  pass.SetRange(Addr("127.0.3.1"), Addr("127.0.3.5"));
  ASSERT_NO_THROW(pass.Open(port, LoopbackAddress));
  // Where each request after a restart went, by its sequence number.
  const auto after = [&](uint16_t seq) {
    std::vector<QString> to;
    for (const auto& r : devices.Requests)
      if (SeqOf(r.Data) >= seq) to.push_back(r.To);
    return to;
  };
  const std::vector<QString> round{"127.0.3.1", "127.0.3.2", "127.0.3.3", "127.0.3.4"};
  pass.Start(60000);
  ASSERT_TRUE(devices.WaitForCount(2));
  const uint16_t midRound = pass.SeqNo();
  pass.Restart();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !pass.Activity().Sweeping; }));
  QTest::qWait(50);
  EXPECT_EQ(after(midRound), round);
  const uint16_t inPause = pass.SeqNo();
  pass.Restart();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !pass.Activity().Sweeping; }));
  QTest::qWait(50);
  pass.Start(0);
  EXPECT_EQ(after(inPause), round);
}

// Scan Subnet sweeps the subnets of the interfaces it is given (loopback ones here),
// each once, and says which are cut to the limit.
TEST(DiscoveryPassSweep, ScanSubnetSweepsEveryInterfacesSubnet) {
  const quint16 port = FreeUdpPort();
  DeviceResponder devices(port);
  for (const char* a : {"127.0.4.2", "127.0.4.7", "127.0.5.6", "127.0.5.9"}) ASSERT_TRUE(devices.Listen(a)) << a;
  FakeInterfaces interfaces;
  interfaces.Interfaces = {{.Name = "sim0", .Address = Addr("127.0.4.1"), .PrefixLength = 29},
                           {.Name = "sim1", .Address = Addr("127.0.4.3"), .PrefixLength = 29},  // the same subnet
                           {.Name = "sim2", .Address = Addr("127.0.5.1"), .PrefixLength = 24}};
  DiscoveryPass pass(DiscoveryMode::ScanSubnet);
  pass.SetInterfaces(&interfaces);
  pass.SetSubnetLimit(8);
  ASSERT_NO_THROW(pass.Open(port, LoopbackAddress));
  std::vector<std::exception_ptr> failures;
  QObject::connect(&pass, &DiscoveryPass::requestFailed, [&](std::exception_ptr e) { failures.push_back(e); });
  pass.Start(60000);
  EXPECT_EQ(pass.Activity().Total, 6u + 8u);
  ASSERT_EQ(pass.CappedSubnets().size(), 1u);
  EXPECT_EQ(pass.CappedSubnets()[0].rfind("sim2: 127.0.5.1 - 127.0.5.8 swept", 0), 0u) << pass.CappedSubnets()[0];
  ASSERT_TRUE(QTest::qWaitFor([&] { return !pass.Activity().Sweeping; }));
  QTest::qWait(50);
  pass.Start(0);
  std::vector<QString> to;
  for (const auto& r : devices.Requests) to.push_back(r.To);
  // 127.0.4.7 is the broadcast address of the /29: the end mark. 127.0.5.9 is past the limit.
  EXPECT_EQ(to, (std::vector<QString>{"127.0.4.2", "127.0.5.6"})) << to.size();
  EXPECT_TRUE(failures.empty());
}

// Why replies were dropped is counted; requests that come back are not replies.
TEST(DiscoveryPassReplies, IgnoredRepliesAreCountedByReason) {
  DiscoveryPass pass(DiscoveryMode::ScanRange);
  ASSERT_NO_THROW(pass.Open(FreeUdpPort(), LoopbackAddress));
  RecordListener listener(1, nullptr);
  listener.Listen(pass);
  int signalled = 0;
  QObject::connect(&pass, &DiscoveryPass::replyIgnored, [&] { ++signalled; });
  Arrive(pass, ReplyDatagram("<DISC><ID>x</ID></DISC>"), "192.168.1.51", 6767);
  Arrive(pass, Bytes({0x11, 0x22, 0x33, 0x01}) + "<DISC/>", "127.0.0.9", 6767);
  Arrive(pass, Bytes({0xC3}), "127.0.0.9", 6767);
  Arrive(pass, Bytes({0xC3, 0x3C, 0x00, 0x00, 0x00, 0x05}), "127.0.0.9", 6767);  // a request: not counted
  Arrive(pass, ReplyDatagram("<NOTDISC/>"), "127.0.0.9", 6767);
  Arrive(pass, ReplyDatagram("<DISC><ID>ok</ID></DISC>"), "127.0.0.9", 6767);
  const IgnoredReplies& ignored = pass.Ignored();
  EXPECT_EQ(ignored.FromIgnoredAddress, 1u);
  EXPECT_EQ(ignored.BadHeader, 2u);
  EXPECT_EQ(ignored.Unreadable, 1u);
  EXPECT_EQ(signalled, 4);
}

}  // namespace
