// The transports over loopback: unicast send, announcing datagrams with the sender's
// address and port, Close dropping datagrams, the discovery port held exclusively, and
// the errors they raise. The receivers bind 127.0.0.1, beside the devices on addresses
// of their own. Broadcast and multicast are sent in NetnsDiscoveryTest.cpp only.
#include <gtest/gtest.h>

#include <QThread>
#include <QTimer>

#include "DiscoveryFixtures.h"
#include "discover/MulticastTransport.h"
#include "discover/UdpError.h"
#include "discover/UdpTransport.h"

using namespace discover;

namespace {

struct Read {
  QByteArray Data;
  QString Address;
  int Port;
};

class UdpTransportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(Device.Listen("127.0.0.2"));
    QObject::connect(&Transport, &DatagramTransport::datagramReceived,
                     [this](const QByteArray& data, const QString& address, int port) {
                       Reads.push_back({data, address, port});
                     });
    Transport.SetAddress("127.0.0.2");
    Transport.SetPort(Port);
    Transport.SetReceiveAddress(LoopbackAddress);
  }

  const quint16 Port = FreeUdpPort();
  DeviceResponder Device{Port};
  UdpTransport Transport;
  std::vector<Read> Reads;
};

TEST(UdpTransportAddress, BroadcastOnlyForLimitedBroadcastText) {
  UdpTransport media;
  EXPECT_EQ(media.Address(), "255.255.255.255");
  EXPECT_TRUE(media.Broadcast());
  media.SetAddress("192.168.1.7");
  EXPECT_FALSE(media.Broadcast());
  media.SetAddress("192.168.1.255");  // a subnet broadcast is not the limited one
  EXPECT_FALSE(media.Broadcast());
  media.SetAddress("255.255.255.255");
  EXPECT_TRUE(media.Broadcast());
}

TEST_F(UdpTransportTest, SendsOneDatagramAndDeliversTheAnswer) {
  ASSERT_NO_THROW(Transport.Open());
  Device.Reply = ReplyDatagram("<DISC/>");
  const QByteArray request = Bytes({0xC3, 0x3C, 0x00, 0x00, 0x12, 0x34});
  Transport.Send(request);
  ASSERT_TRUE(Device.WaitForCount(1));
  EXPECT_EQ(Device.Requests[0].Data, request);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !Reads.empty(); }, 3000));
  EXPECT_EQ(Reads[0].Data, Device.Reply);
  EXPECT_EQ(Reads[0].Address, "127.0.0.2");
  EXPECT_EQ(Reads[0].Port, Port);
}

TEST_F(UdpTransportTest, DrainsEveryPendingDatagram) {
  ASSERT_NO_THROW(Transport.Open());
  Device.Reply = ReplyDatagram("<DISC/>");
  constexpr int Count = 50;
  for (int i = 0; i < Count; ++i) Transport.Send(Bytes({0xC3, 0x3C, 0x00, 0x00, 0x00, static_cast<uint8_t>(i)}));
  EXPECT_TRUE(QTest::qWaitFor([&] { return Reads.size() == Count; }, 5000)) << Reads.size();
}

// A flood must not hold the window thread: other events get their turn
// between batches of datagrams, and every datagram is still delivered.
TEST_F(UdpTransportTest, PendingDatagramsLeaveRoomForOtherEvents) {
  ASSERT_NO_THROW(Transport.Open());
  constexpr std::size_t Count = 120;
  std::size_t seenByTimer = 0;
  bool timerFired = false;
  bool scheduled = false;
  QObject::connect(&Transport, &DatagramTransport::datagramReceived, [&] {
    if (scheduled) return;
    scheduled = true;
    QTimer::singleShot(0, [&] {
      seenByTimer = Reads.size();
      timerFired = true;
    });
  });
  QUdpSocket device;
  for (std::size_t i = 0; i < Count; ++i)
    device.writeDatagram(Bytes({0xC3, 0x3C, 0x00, 0x01, static_cast<uint8_t>(i)}), QHostAddress::LocalHost, Port);
  QThread::msleep(50);  // all of them wait at the receiver before the event loop runs
  ASSERT_TRUE(QTest::qWaitFor([&] { return Reads.size() == Count; }, 5000)) << Reads.size();
  ASSERT_TRUE(QTest::qWaitFor([&] { return timerFired; }, 1000));
  EXPECT_LT(seenByTimer, Count);  // the timer ran before the last datagram
}

TEST_F(UdpTransportTest, ClosedTransportDropsDatagramsAndReopens) {
  ASSERT_NO_THROW(Transport.Open());
  ASSERT_NO_THROW(Transport.Close());
  EXPECT_NO_THROW(Transport.Close());  // closing twice is harmless
  QUdpSocket device;
  ASSERT_TRUE(device.bind(QHostAddress("127.0.0.3"), 0));
  device.writeDatagram(ReplyDatagram("<DISC/>"), QHostAddress::LocalHost, Port);
  QTest::qWait(200);
  EXPECT_TRUE(Reads.empty());

  ASSERT_NO_THROW(Transport.Open());
  device.writeDatagram(ReplyDatagram("<DISC/>"), QHostAddress::LocalHost, Port);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !Reads.empty(); }, 3000));
  EXPECT_EQ(Reads[0].Address, "127.0.0.3");
  EXPECT_EQ(Reads[0].Port, device.localPort());
}

// The discovery port is this program's alone: taken by anyone, even a socket that
// shares its address, Open refuses; once held, nobody else can take it.
TEST(UdpTransportErrors, ThePortIsHeldExclusively) {
  const quint16 port = FreeUdpPort();
  const std::string inUse = "UDP port " + std::to_string(port) + " is in use by another program.";
  const QAbstractSocket::BindMode modes[] = {QUdpSocket::DontShareAddress,
                                             QUdpSocket::ShareAddress | QUdpSocket::ReuseAddressHint};
  for (const QAbstractSocket::BindMode mode : modes) {
    QUdpSocket holder;
    ASSERT_TRUE(holder.bind(QHostAddress(LoopbackAddress), port, mode));
    UdpTransport media;
    media.SetPort(port);
    try {
      media.Open();
      FAIL() << "Open on a port in use succeeded";
    } catch (const UdpError& e) {
      EXPECT_EQ(std::string(e.what()).rfind(inUse, 0), 0u) << e.what();
      EXPECT_STREQ(e.ClassName(), "EUDPError");
    }
  }
  UdpTransport first, second;
  first.SetPort(port);
  first.SetReceiveAddress(LoopbackAddress);
  ASSERT_NO_THROW(first.Open());
  second.SetPort(port);
  second.SetReceiveAddress(LoopbackAddress);
  EXPECT_THROW(second.Open(), UdpError);
  QUdpSocket sharer;  // a device simulator on this PC's every address
  EXPECT_FALSE(sharer.bind(QHostAddress::AnyIPv4, port, QUdpSocket::ShareAddress | QUdpSocket::ReuseAddressHint));
  // Devices on loopback addresses of their own live beside a receiver on 127.0.0.1.
  QUdpSocket device;
  EXPECT_TRUE(device.bind(QHostAddress("127.0.0.2"), port, QUdpSocket::ShareAddress | QUdpSocket::ReuseAddressHint));
}

TEST(UdpTransportErrors, PortZeroOpensWithoutReceiver) {
  UdpTransport media;
  media.SetPort(0);
  EXPECT_NO_THROW(media.Open());
}

TEST(UdpTransportErrors, SendToTextThatIsNoAddressRaises) {
  UdpTransport media;
  media.SetPort(FreeUdpPort());
  media.SetReceiveAddress(LoopbackAddress);
  media.Open();
  media.SetAddress("device.local");
  EXPECT_THROW(media.Send(Bytes({1})), UdpError);
}

// A port outside 1..65535 must not wrap round to another port (Port + 65536 would
// reach the device at Port): the send is refused and nothing arrives.
TEST_F(UdpTransportTest, SendToPortOutOfRangeRaisesAndSendsNothing) {
  for (const int port : {Port + 65536, Port - 65536}) {
    Transport.SetPort(port);
    EXPECT_THROW(Transport.Send(Bytes({0xC3, 0x3C, 0x00, 0x00, 0x00, 0x01})), UdpError) << port;
  }
  QTest::qWait(100);
  EXPECT_TRUE(Device.Requests.empty());
}

// Opening binds no socket to a port below 1: the sender is activated first,
// then the receiver refuses. Nothing is sent, so this runs outside a namespace.
TEST(MulticastTransportErrors, PortZeroRaisesNoBindings) {
  MulticastTransport media;
  EXPECT_EQ(media.Address(), "224.255.255.255");
  media.SetPort(0);
  try {
    media.Open();
    FAIL() << "Open with port 0 succeeded";
  } catch (const UdpError& e) {
    EXPECT_STREQ(e.what(), "No bindings specified.");
  }
}

}  // namespace
