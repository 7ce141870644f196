#include "discover/DatagramTransport.h"

#include <QNetworkDatagram>
#include <QUdpSocket>
#include <poll.h>
#include <sys/socket.h>

#include "discover/UdpError.h"

namespace discover {

namespace {

constexpr int MaxUdpPort = 65535;
constexpr int MaxDatagramsPerRead = 32;
// No address sharing: with it, the kernel hands a reply to one of the sockets on the port,
// so a second Discover would take the first one's replies without either noticing.
constexpr auto ReceiverBindMode = QAbstractSocket::DontShareAddress;

std::string Str(const QString& text) { return text.toStdString(); }

QHostAddress Ipv4Destination(const std::string& address) {
  QHostAddress host;
  if (!host.setAddress(QString::fromStdString(address)) || host.protocol() != QAbstractSocket::IPv4Protocol)
    throw UdpError("Cannot send a discovery request to '" + address +
                   "': not an IPv4 address. Check the address or range in the settings.");
  return host;
}

// Qt turns SO_BROADCAST on for every UDP socket; the transports grant it per send.
void SetBroadcastPermission(QUdpSocket& socket, bool on) {
  const qintptr fd = socket.socketDescriptor();
  if (fd < 0) return;
  const int value = on ? 1 : 0;
  setsockopt(static_cast<int>(fd), SOL_SOCKET, SO_BROADCAST, &value, sizeof value);
}

// Broadcast permission for exactly one send, withdrawn also when the send throws.
class BroadcastGrant {
 public:
  BroadcastGrant(QUdpSocket& socket, bool on) : socket_(socket) { SetBroadcastPermission(socket_, on); }
  ~BroadcastGrant() { SetBroadcastPermission(socket_, false); }
  BroadcastGrant(const BroadcastGrant&) = delete;
  BroadcastGrant& operator=(const BroadcastGrant&) = delete;

 private:
  QUdpSocket& socket_;
};

void CheckPortRange(int port) {
  if (port > MaxUdpPort)
    throw UdpError("Cannot use UDP port " + std::to_string(port) +
                   ": ports run from 1 to 65535. Check IPPort in the settings.");
}

}  // namespace

void DatagramTransport::DrainReceiver(QUdpSocket& receiver) {
  // Bounded, so that a flood cannot hold the window thread: the socket signals
  // again on the next turn of the event loop for what is left.
  for (int i = 0; i < MaxDatagramsPerRead && receiver.hasPendingDatagrams(); ++i) {
    const QNetworkDatagram datagram = receiver.receiveDatagram();
    if (!datagram.isValid()) return;
    if (!open_) continue;
    emit datagramReceived(datagram.data(), datagram.senderAddress().toString(), datagram.senderPort());
  }
}

void DatagramTransport::BindReceiver(QUdpSocket& receiver) {
  CheckPortRange(port_);
  const QHostAddress local(QString::fromStdString(receiveAddress_));
  if (receiver.state() == QAbstractSocket::BoundState) {
    if (receiver.localPort() == port_ && receiver.localAddress() == local) return;
    receiver.close();
  }
  if (receiver.bind(local, static_cast<quint16>(port_), ReceiverBindMode)) return;
  if (receiver.error() == QAbstractSocket::AddressInUseError) throw UdpError(PortInUseMessage(port_));
  throw UdpError("Cannot listen for discovery replies on UDP port " + std::to_string(port_) + ": " +
                 Str(receiver.errorString()) + ". Choose another IPPort in the settings or /P on the command line.");
}

std::string PortInUseMessage(int port) {
  return "UDP port " + std::to_string(port) +
         " is in use by another program. Close that program (or the other copy of Discover), or choose another "
         "port with IPPort in the settings or /P on the command line.";
}

bool DatagramTransport::SenderReady(const QUdpSocket& sender) {
  const qintptr fd = sender.socketDescriptor();
  if (fd < 0) return true;
  pollfd check{.fd = static_cast<int>(fd), .events = POLLOUT, .revents = 0};
  return ::poll(&check, 1, 0) == 1 && (check.revents & POLLOUT) != 0;
}

void DatagramTransport::BindSender(QUdpSocket& sender) {
  if (sender.state() == QAbstractSocket::BoundState) return;
  if (!sender.bind(QHostAddress::AnyIPv4, 0))
    throw UdpError("Cannot open a UDP socket for discovery requests: " + Str(sender.errorString()) + ".");
  SetBroadcastPermission(sender, false);
}

void DatagramTransport::SendDatagram(QUdpSocket& sender, const QByteArray& data, const std::string& address, int port,
                                     bool broadcast) {
  const BroadcastGrant grant(sender, broadcast);
  const QHostAddress host = Ipv4Destination(address);
  // Checked here, not cast: a wrapped port would reach some other program.
  if (port < 1 || port > MaxUdpPort)
    throw UdpError("Cannot send a discovery request to " + address + ":" + std::to_string(port) +
                   ": ports run from 1 to 65535. Check IPPort in the settings.");
  if (sender.writeDatagram(data, host, static_cast<quint16>(port)) < 0)
    throw UdpError("Cannot send a discovery request to " + address + ":" + std::to_string(port) + ": " +
                   Str(sender.errorString()) + ".");
}

}  // namespace discover
