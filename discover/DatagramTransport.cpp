#include "discover/DatagramTransport.h"

#include <QNetworkDatagram>
#include <QVariant>
#include <sys/socket.h>

#include "discover/core/DiscoveryProtocol.h"

namespace discover {

namespace {

constexpr int MaxUdpPort = 65535;
constexpr int MaxDatagramsPerRead = 32;
constexpr auto ReceiverBindMode = QAbstractSocket::ShareAddress | QAbstractSocket::ReuseAddressHint;

// Qt turns SO_BROADCAST on for every UDP socket; the transports grant it per send.
void SetSocketBroadcast(QUdpSocket& socket, bool on) {
  const qintptr fd = socket.socketDescriptor();
  if (fd < 0) return;
  const int value = on ? 1 : 0;
  setsockopt(static_cast<int>(fd), SOL_SOCKET, SO_BROADCAST, &value, sizeof value);
}

// Broadcast permission for exactly one send, withdrawn also when the send throws.
class TBroadcastGrant {
 public:
  TBroadcastGrant(QUdpSocket& socket, bool on) : Socket_(socket) { SetSocketBroadcast(Socket_, on); }
  ~TBroadcastGrant() { SetSocketBroadcast(Socket_, false); }
  TBroadcastGrant(const TBroadcastGrant&) = delete;
  TBroadcastGrant& operator=(const TBroadcastGrant&) = delete;

 private:
  QUdpSocket& Socket_;
};

std::string Str(const QString& text) { return text.toStdString(); }

QHostAddress IPv4Destination(const std::string& address) {
  QHostAddress host;
  if (!host.setAddress(QString::fromStdString(address)) || host.protocol() != QAbstractSocket::IPv4Protocol)
    throw EUDPError("Cannot send a discovery request to '" + address +
                    "': not an IPv4 address. Check the address or range in the settings.");
  return host;
}

void CheckPortRange(int port) {
  if (port > MaxUdpPort)
    throw EUDPError("Cannot use UDP port " + std::to_string(port) + ": ports run from 1 to 65535. Check IPPort in the settings.");
}

// A sender uses an ephemeral local port; replies come in on the receiver only.
void BindSender(QUdpSocket& sender) {
  if (sender.state() == QAbstractSocket::BoundState) return;
  if (!sender.bind(QHostAddress::AnyIPv4, 0))
    throw EUDPError("Cannot open a UDP socket for discovery requests: " + Str(sender.errorString()) + ".");
  SetSocketBroadcast(sender, false);
}

void SendDatagram(QUdpSocket& sender, const QByteArray& data, const std::string& address, int port) {
  const QHostAddress host = IPv4Destination(address);
  // Checked here, not cast: a wrapped port would reach some other program.
  if (port < 1 || port > MaxUdpPort)
    throw EUDPError("Cannot send a discovery request to " + address + ":" + std::to_string(port) +
                    ": ports run from 1 to 65535. Check IPPort in the settings.");
  if (sender.writeDatagram(data, host, static_cast<quint16>(port)) < 0)
    throw EUDPError("Cannot send a discovery request to " + address + ":" + std::to_string(port) + ": " +
                    Str(sender.errorString()) + ".");
}

}  // namespace

void TUDPMediaAbs::DrainReceiver(QUdpSocket& receiver) {
  // Bounded, so that a flood cannot hold the window thread: the socket signals
  // again on the next turn of the event loop for what is left.
  for (int i = 0; i < MaxDatagramsPerRead && receiver.hasPendingDatagrams(); ++i) {
    const QNetworkDatagram datagram = receiver.receiveDatagram();
    if (!datagram.isValid()) return;
    if (!ReadBound_ || !OnRead) continue;
    OnRead(this, datagram.data(), Str(datagram.senderAddress().toString()), datagram.senderPort());
  }
}

void TUDPMediaAbs::BindReceiver(QUdpSocket& receiver) {
  CheckPortRange(Port_);
  if (receiver.state() == QAbstractSocket::BoundState) {
    if (receiver.localPort() == Port_) return;
    receiver.close();
  }
  if (!receiver.bind(QHostAddress::AnyIPv4, static_cast<quint16>(Port_), ReceiverBindMode))
    throw EUDPError("Cannot listen for discovery replies on UDP port " + std::to_string(Port_) + ": " +
                    Str(receiver.errorString()) + ". Close the program that uses the port or choose another IPPort.");
}

// ---- TUDPNorm ----

TUDPNorm::TUDPNorm(QObject* parent) : TUDPMediaAbs(parent) {
  connect(&Receiver_, &QUdpSocket::readyRead, this, &TUDPNorm::ReceiverReadyRead);
  SetAddress(BroadcastAddress);
}

TUDPNorm::~TUDPNorm() {
  ReadBound_ = false;
  Sender_.close();
  Receiver_.close();
}

void TUDPNorm::SetAddress(const std::string& address) {
  Address_ = address;
  // Only the limited broadcast address gets broadcast permission, not a subnet one.
  Broadcast_ = address == BroadcastAddress;
}

void TUDPNorm::SetPort(int port) { Port_ = port; }

void TUDPNorm::ReceiverReadyRead() { DrainReceiver(Receiver_); }

void TUDPNorm::ActivateSender() { BindSender(Sender_); }

int TUDPNorm::Open() {
  ReadBound_ = Port_ > 0;
  ActivateSender();
  // Port 0 opens without a receiver: nothing could answer to it.
  if (Port_ > 0) BindReceiver(Receiver_);
  return 1;
}

int TUDPNorm::Close() {
  // The receiver stays bound; without a bound handler its datagrams are dropped.
  ReadBound_ = false;
  Sender_.close();
  return 1;
}

void TUDPNorm::Send(const QByteArray& data) {
  ActivateSender();
  TBroadcastGrant grant(Sender_, Broadcast_);
  SendDatagram(Sender_, data, Address_, Port_);
}

// ---- TUDPMulticast ----

namespace {

constexpr int MulticastTtl = 1;  // the request stays on the local network

}  // namespace

TUDPMulticast::TUDPMulticast(QObject* parent) : TUDPMediaAbs(parent) {
  connect(&Receiver_, &QUdpSocket::readyRead, this, &TUDPMulticast::ReceiverReadyRead);
  SetAddress(MulticastGroup);
}

TUDPMulticast::~TUDPMulticast() {
  ReadBound_ = false;
  Sender_.close();
  Receiver_.close();
}

void TUDPMulticast::SetAddress(const std::string& group) {
  Address_ = group;
  if (Receiver_.state() != QAbstractSocket::BoundState) return;
  // Move an open receiver to the new group.
  if (!JoinedGroup_.isNull()) Receiver_.leaveMulticastGroup(JoinedGroup_);
  JoinedGroup_.clear();
  ActivateReceiver();
}

void TUDPMulticast::SetPort(int port) { Port_ = port; }

void TUDPMulticast::ReceiverReadyRead() { DrainReceiver(Receiver_); }

void TUDPMulticast::ActivateSender() {
  BindSender(Sender_);
  Sender_.setSocketOption(QAbstractSocket::MulticastTtlOption, MulticastTtl);
  // Loopback on: the machine's own request reaches its own receiver too.
  Sender_.setSocketOption(QAbstractSocket::MulticastLoopbackOption, 1);
}

void TUDPMulticast::ActivateReceiver() {
  if (Port_ < 1) throw EUDPError("No bindings specified.");
  const bool rebound = Receiver_.state() != QAbstractSocket::BoundState || Receiver_.localPort() != Port_;
  BindReceiver(Receiver_);
  if (rebound) JoinedGroup_.clear();
  QHostAddress group;
  if (!group.setAddress(QString::fromStdString(Address_)) || !group.isMulticast())
    throw EUDPError("Cannot join '" + Address_ + "': not an IPv4 multicast group. Use a group of 224.0.0.0/4.");
  if (JoinedGroup_ == group) return;
  if (!Receiver_.joinMulticastGroup(group))
    throw EUDPError("Cannot join multicast group " + Address_ + " on UDP port " + std::to_string(Port_) + ": " +
                    Str(Receiver_.errorString()) +
                    ". Multicast needs a route for the group (a default route or one for 224.0.0.0/4).");
  JoinedGroup_ = group;
}

int TUDPMulticast::Open() {
  ReadBound_ = Port_ >= 1;
  ActivateSender();
  ActivateReceiver();
  return 1;
}

int TUDPMulticast::Close() {
  // The receiver stays bound and joined; its datagrams are dropped until Open.
  ReadBound_ = false;
  Sender_.close();
  return 1;
}

void TUDPMulticast::Send(const QByteArray& data) {
  ActivateSender();
  SendDatagram(Sender_, data, Address_, Port_);
}

}  // namespace discover
