/*
 * Sends discovery requests through a small pool of UDP sockets and takes replies on one receiver
 * bound to the port; readyRead on the receiver drains it through the base class. Open binds every
 * sender and, for a port above 0, the receiver; Close closes only the senders.
 */
#include "discover/UdpTransport.h"

#include "discover/core/DiscoveryProtocol.h"

namespace discover {

UdpTransport::UdpTransport(QObject* parent) : DatagramTransport(parent) {
  connect(&receiver_, &QUdpSocket::readyRead, this, [this] { DrainReceiver(receiver_); });
  SetAddress(BroadcastAddress);
}

UdpTransport::~UdpTransport() {
  open_ = false;
  for (QUdpSocket& sender : senders_) sender.close();
  receiver_.close();
}

void UdpTransport::SetAddress(const std::string& address) {
  address_ = address;
  // Only the limited broadcast address gets broadcast permission, not a subnet one.
  broadcast_ = address == BroadcastAddress;
}

void UdpTransport::Open() {
  open_ = port_ > 0;
  for (QUdpSocket& sender : senders_) BindSender(sender);
  if (port_ > 0) BindReceiver(receiver_);
}

void UdpTransport::Close() {
  open_ = false;
  for (QUdpSocket& sender : senders_) sender.close();
}

QUdpSocket& UdpTransport::Sender() {
  // Senders are tried in array order and the first ready one wins, so later senders take requests
  // only while the earlier ones are not ready.
  for (QUdpSocket& sender : senders_) {
    BindSender(sender);
    if (SenderReady(sender)) return sender;
  }
  return senders_.front();  // a send that fails says why
}

bool UdpTransport::ReadyToSend() const {
  for (const QUdpSocket& sender : senders_)
    if (SenderReady(sender)) return true;
  return false;
}

void UdpTransport::Send(const QByteArray& data) { SendDatagram(Sender(), data, address_, port_, broadcast_); }

void UdpTransport::SendDirectedBroadcast(const QByteArray& data, const std::string& address) {
  // Always sends with broadcast permission, whatever broadcast_ holds, and to the given address
  // rather than address_.
  SendDatagram(Sender(), data, address, port_, true);
}

}  // namespace discover
