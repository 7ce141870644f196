#include "discover/UdpTransport.h"

#include "discover/core/DiscoveryProtocol.h"

namespace discover {

UdpTransport::UdpTransport(QObject* parent) : DatagramTransport(parent) {
  connect(&receiver_, &QUdpSocket::readyRead, this, [this] { DrainReceiver(receiver_); });
  SetAddress(BroadcastAddress);
}

UdpTransport::~UdpTransport() {
  open_ = false;
  sender_.close();
  receiver_.close();
}

void UdpTransport::SetAddress(const std::string& address) {
  address_ = address;
  // Only the limited broadcast address gets broadcast permission, not a subnet one.
  broadcast_ = address == BroadcastAddress;
}

void UdpTransport::Open() {
  open_ = port_ > 0;
  BindSender(sender_);
  if (port_ > 0) BindReceiver(receiver_);
}

void UdpTransport::Close() {
  open_ = false;
  sender_.close();
}

void UdpTransport::Send(const QByteArray& data) {
  BindSender(sender_);
  SendDatagram(sender_, data, address_, port_, broadcast_);
}

void UdpTransport::SendDirectedBroadcast(const QByteArray& data, const std::string& address) {
  BindSender(sender_);
  SendDatagram(sender_, data, address, port_, true);
}

}  // namespace discover
