// The discovery pass over loopback: request bytes and sequence numbers, the
// sweep, reply filtering and delivery to listeners, debug lines, refusals.
// Every request here goes to 127.0.0.0/8 (all of it is loopback on Linux).
#include <gtest/gtest.h>

#include <QHostAddress>

#include "DiscoveryFixtures.h"
#include "discover/DiscoveryPass.h"

using namespace discover;

namespace {

constexpr char ValidReply[] = "<DISC><ID>Hall</ID><Type>KM</Type><Mac>00-A1</Mac></DISC>";

uint32_t Addr(const char* text) { return QHostAddress(QString::fromLatin1(text)).toIPv4Address(); }

uint16_t SeqOf(const QByteArray& request) {
  return static_cast<uint16_t>((static_cast<uint8_t>(request[4]) << 8) | static_cast<uint8_t>(request[5]));
}

// A pass in "Scan Range" mode (plain UDP) aimed at one loopback device.
class DiscPass : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(Device.Listen("127.0.0.2"));
    Pass.Transport().SetAddress("127.0.0.2");
  }

  void OpenPass() { ASSERT_EQ(Pass.Open(Port), 1); }

  const quint16 Port = FreeUdpPort();
  TResponder Device{Port};
  TUDP_Disc_Pass Pass{DiscoveryMode::ScanRange};
};

TEST_F(DiscPass, CreatedClosedWithItsDefaults) {
  EXPECT_FALSE(Pass.IsOpen());
  EXPECT_EQ(Pass.IgnoreIP(), "192.168.1.51");
  EXPECT_EQ(Pass.SeqNo(), 0);
  EXPECT_EQ(Pass.Mode(), DiscoveryMode::ScanRange);
  EXPECT_FALSE(Pass.TimerEnabled());
  EXPECT_EQ(Pass.TimerInterval(), 0);
  EXPECT_EQ(Pass.RangeStart(), 0u);
  EXPECT_NE(dynamic_cast<TUDPNorm*>(&Pass.Transport()), nullptr);
  TUDP_Disc_Pass multicast(DiscoveryMode::Multicast);
  EXPECT_NE(dynamic_cast<TUDPMulticast*>(&multicast.Transport()), nullptr);
}

TEST_F(DiscPass, SequenceNumberCountsAndWraps) {
  OpenPass();
  EXPECT_EQ(Pass.SendRequest(), 1);
  EXPECT_EQ(Pass.SendRequest(), 1);
  ASSERT_TRUE(Device.WaitForCount(2));
  EXPECT_EQ(Device.Received[0].Data, Bytes({0xC3, 0x3C, 0x00, 0x00, 0x00, 0x00}));
  EXPECT_EQ(Device.Received[1].Data, Bytes({0xC3, 0x3C, 0x00, 0x00, 0x00, 0x01}));

  // The rest of the 65536 go elsewhere on loopback (the pass's own receiver drops them).
  Pass.Transport().SetAddress("127.0.0.3");
  for (int i = 2; i < 65536; ++i) Pass.SendRequest();
  EXPECT_EQ(Pass.SeqNo(), 0);
  Pass.Transport().SetAddress("127.0.0.2");
  Pass.SendRequest();
  ASSERT_TRUE(Device.WaitForCount(3));
  EXPECT_EQ(Device.Received[2].Data, Bytes({0xC3, 0x3C, 0x00, 0x00, 0x00, 0x00}));
}

TEST_F(DiscPass, ClosedPassRefuses) {
  std::vector<int> order;
  TRecordListener listener(1, &order);
  EXPECT_EQ(Pass.SendRequest(), TUDP_Disc_Pass::NotOpen);
  EXPECT_EQ(Pass.AddListener(&listener, WM_UDPDISCRESP), TUDP_Disc_Pass::NotOpen);

  OpenPass();
  ASSERT_EQ(Pass.AddListener(&listener, WM_UDPDISCRESP), 1);
  EXPECT_EQ(Pass.Close(), 1);
  EXPECT_FALSE(Pass.IsOpen());
  EXPECT_EQ(Pass.SendRequest(), TUDP_Disc_Pass::NotOpen);
  EXPECT_EQ(Pass.AddListener(&listener, WM_UDPDISCRESP), TUDP_Disc_Pass::NotOpen);
  // The timer goes on ticking but sends nothing, and replies are no longer delivered.
  Pass.SetRange(Addr("127.0.0.2"), Addr("127.0.0.9"));
  Pass.Start(50);
  QUdpSocket device;
  ASSERT_TRUE(device.bind(QHostAddress("127.0.0.4"), 0));
  device.writeDatagram(ReplyDatagram(ValidReply), QHostAddress::LocalHost, Port);
  QTest::qWait(300);
  EXPECT_TRUE(Device.Received.empty());
  EXPECT_TRUE(listener.Recs.empty());
}

TEST_F(DiscPass, ListenerTableHoldsTen) {
  OpenPass();
  std::vector<std::unique_ptr<TRecordListener>> listeners;
  for (int i = 0; i < TUDP_Disc_Pass::MaxListeners; ++i) {
    listeners.push_back(std::make_unique<TRecordListener>(i, nullptr));
    EXPECT_EQ(Pass.AddListener(listeners.back().get(), WM_UDPDISCRESP), 1);
  }
  TRecordListener extra(99, nullptr);
  EXPECT_EQ(Pass.AddListener(&extra, WM_UDPDISCRESP), TUDP_Disc_Pass::ListenersFull);
  EXPECT_EQ(Pass.ListenerCount(), TUDP_Disc_Pass::MaxListeners);
}

TEST_F(DiscPass, ReplyReachesEveryListenerInRegistrationOrder) {
  OpenPass();
  std::vector<int> order;
  TRecordListener first(1, &order), second(2, &order), third(3, &order);
  Pass.AddListener(&second, WM_UDPDISCRESP);
  Pass.AddListener(&first, WM_UDPDISCRESP);
  Pass.AddListener(&third, WM_UDPDISCRESP);
  Device.Reply = ReplyDatagram(ValidReply);
  Pass.SendRequest();
  ASSERT_TRUE(QTest::qWaitFor([&] { return order.size() == 3; }, 3000));
  EXPECT_EQ(order, (std::vector<int>{2, 1, 3}));
  for (const TRecordListener* l : {&first, &second, &third}) {
    ASSERT_EQ(l->Recs.size(), 1u);
    EXPECT_EQ(Text(l->Recs[0].Name, NameWidth), "Hall");
    EXPECT_EQ(l->Recs[0].Type, DeviceType::KreloManager);
    EXPECT_EQ(Text(l->Recs[0].RemoteIpAddress, AddressWidth), "127.0.0.2");
    EXPECT_EQ(l->Recs[0].RemoteUdpPort, Port);
  }
}

TEST_F(DiscPass, ListenerGoneBeforeDeliveryIsSkipped) {
  OpenPass();
  std::vector<int> order;
  auto gone = std::make_unique<TRecordListener>(1, &order);
  TRecordListener stays(2, &order);
  Pass.AddListener(gone.get(), WM_UDPDISCRESP);
  Pass.AddListener(&stays, WM_UDPDISCRESP);
  gone.reset();
  Pass.UDPRead(&Pass.Transport(), ReplyDatagram(ValidReply), "127.0.0.5", Port);
  QCoreApplication::processEvents();
  EXPECT_EQ(order, (std::vector<int>{2}));
}

// Foreign datagrams are dropped silently; only the valid reply is posted.
TEST_F(DiscPass, ForeignDatagramsDropped) {
  OpenPass();
  TRecordListener listener(1, nullptr);
  Pass.AddListener(&listener, WM_UDPDISCRESP);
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
  ASSERT_TRUE(QTest::qWaitFor([&] { return !listener.Recs.empty(); }, 3000));
  QTest::qWait(50);
  ASSERT_EQ(listener.Recs.size(), 1u);
  EXPECT_EQ(Text(listener.Recs[0].Name, NameWidth), "ok");
  EXPECT_EQ(Text(listener.Recs[0].RemoteIpAddress, AddressWidth), "127.0.0.6");

  // The ignored address is dropped even with a valid reply.
  Pass.UDPRead(&Pass.Transport(), ReplyDatagram(ValidReply), "192.168.1.51", Port);
  Pass.UDPRead(&Pass.Transport(), ReplyDatagram(ValidReply), "192.168.1.52", Port);
  QCoreApplication::processEvents();
  ASSERT_EQ(listener.Recs.size(), 2u);
  EXPECT_EQ(Text(listener.Recs[1].RemoteIpAddress, AddressWidth), "192.168.1.52");
}

std::vector<std::string> DebugLines;

void CaptureDebug(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (type == QtDebugMsg && QByteArray(context.category) == "discover.pass") DebugLines.push_back(message.toStdString());
}

TEST_F(DiscPass, DebugLinesOnlyWithListeners) {
  DebugLines.clear();
  const QtMessageHandler previous = qInstallMessageHandler(CaptureDebug);
  OpenPass();
  Pass.ParsePostDiscXML("<DISC/>", "127.0.0.2", Port);
  EXPECT_TRUE(DebugLines.empty());

  TRecordListener listener(1, nullptr);
  Pass.AddListener(&listener, WM_UDPDISCRESP);
  Pass.ParsePostDiscXML("<X/>", "127.0.0.2", Port);
  Pass.ParsePostDiscXML("<DISC/>", "127.0.0.2", Port);
  qInstallMessageHandler(previous);
  EXPECT_EQ(DebugLines, (std::vector<std::string>{" ParsePostDiscXML = <X/>", " ParsePostDiscXML = <DISC/>",
                                                  "Sucessfully Parsed XML"}));
}

TEST_F(DiscPass, StartZeroStopsTheTimer) {
  OpenPass();
  Pass.SetRange(Addr("127.0.0.2"), Addr("127.0.0.3"));
  Pass.Start(1000);
  EXPECT_TRUE(Pass.TimerEnabled());
  EXPECT_EQ(Pass.TimerInterval(), TUDP_Disc_Pass::SweepTickMs);
  Pass.Start(0);
  EXPECT_FALSE(Pass.TimerEnabled());
  EXPECT_EQ(Pass.TimerInterval(), 0);
  QTest::qWait(100);
  EXPECT_TRUE(Device.Received.empty());
}

// The repeat modes send at Start and on every tick; here mode "Broadcast"
// aimed at a loopback address, as its limited broadcast may only go out in a namespace.
TEST(DiscPassRepeat, RepeatsEveryIntervalFromStart) {
  const quint16 port = FreeUdpPort();
  TResponder device(port);
  ASSERT_TRUE(device.Listen("127.0.0.2"));
  TUDP_Disc_Pass pass(DiscoveryMode::Broadcast);
  pass.Transport().SetAddress("127.0.0.2");
  ASSERT_EQ(pass.Open(port), 1);
  pass.Start(100);
  EXPECT_EQ(pass.SeqNo(), 1);  // the first request goes out at once
  ASSERT_TRUE(device.WaitForCount(4));
  pass.Start(0);
  for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(SeqOf(device.Received[i].Data), i);
  EXPECT_GE(device.Received[3].AtMs - device.Received[0].AtMs, 250);
}

TEST(DiscPassRepeat, ScanListSendsOnceAtStart) {
  const quint16 port = FreeUdpPort();
  TResponder device(port);
  ASSERT_TRUE(device.Listen("127.0.0.2"));
  TUDP_Disc_Pass pass(DiscoveryMode::ScanList);
  pass.Transport().SetAddress("127.0.0.2");
  ASSERT_EQ(pass.Open(port), 1);
  pass.Start(100);
  EXPECT_TRUE(pass.TimerEnabled());
  EXPECT_EQ(pass.TimerInterval(), 0);  // a timer without interval never fires
  QTest::qWait(350);
  EXPECT_EQ(device.Received.size(), 1u);
}

// 127.0.0.254 .. 127.0.1.2: probes .254, .255 and 127.0.1.1 (host 0 skipped,
// the end mark never probed), waits the interval, and sweeps again.
TEST(DiscPassSweep, ProbesRangeInOrderAndRepeats) {
  const quint16 port = FreeUdpPort();
  TResponder devices(port);
  for (const char* a : {"127.0.0.254", "127.0.0.255", "127.0.1.0", "127.0.1.1", "127.0.1.2"})
    ASSERT_TRUE(devices.Listen(a)) << a;
  TUDP_Disc_Pass pass(DiscoveryMode::ScanRange);
  pass.SetRange(Addr("127.0.0.254"), Addr("127.0.1.2"));
  ASSERT_EQ(pass.Open(port), 1);
  constexpr int Interval = 400;
  pass.Start(Interval);
  EXPECT_EQ(pass.SeqNo(), 0);  // nothing at Start
  ASSERT_TRUE(devices.WaitForCount(6, 5000));
  pass.Start(0);
  std::vector<QString> to;
  for (const auto& r : devices.Received) to.push_back(r.To);
  const std::vector<QString> sweep{"127.0.0.254", "127.0.0.255", "127.0.1.1"};
  EXPECT_EQ(std::vector<QString>(to.begin(), to.begin() + 6),
            (std::vector<QString>{sweep[0], sweep[1], sweep[2], sweep[0], sweep[1], sweep[2]}));
  // Probes of one sweep follow each other closely; the next sweep waits the interval.
  const auto& r = devices.Received;
  EXPECT_LT(r[2].AtMs - r[0].AtMs, Interval / 2);
  EXPECT_GE(r[3].AtMs - r[2].AtMs, Interval * 3 / 4);
}

TEST(DiscPassSweep, EmptyRangeSendsNothing) {
  const quint16 port = FreeUdpPort();
  TResponder device(port);
  ASSERT_TRUE(device.Listen("127.0.0.2"));
  TUDP_Disc_Pass pass(DiscoveryMode::ScanRange);
  pass.SetRange(Addr("127.0.0.2"), Addr("127.0.0.2"));
  ASSERT_EQ(pass.Open(port), 1);
  pass.Start(30);
  QTest::qWait(200);
  EXPECT_TRUE(device.Received.empty());
  EXPECT_EQ(pass.SeqNo(), 0);
}

// A sweep up to the top of the address space ends there instead of wrapping
// round to 0.0.0.1 (checked on a closed pass: nothing is sent).
TEST(DiscPassSweep, SweepEndsAtTopOfAddressSpace) {
  TUDP_Disc_Pass pass(DiscoveryMode::ScanRange);
  pass.SetRange(0xFFFFFFFE, 0xFFFFFFFF);
  pass.Start(1000);
  pass.TimerTick();
  EXPECT_EQ(pass.Transport().Address(), "255.255.255.254");
  EXPECT_EQ(pass.RangeNext(), 0xFFFFFFFFu);
  pass.TimerTick();
  EXPECT_EQ(pass.RangeNext(), 0xFFFFFFFEu);
  EXPECT_EQ(pass.TimerInterval(), 1000);
  pass.Start(0);
}

}  // namespace
