/*
 * Sends discovery requests to a multicast group through one socket and takes replies on a second
 * one, bound to the port and joined to the group. Open binds the sender first and then the
 * receiver, and each Send calls ActivateSender again before it sends. When the group changes while
 * the receiver is bound, the old membership is left and the new group is joined. joinedGroup_
 * remembers the current membership so that a repeated join is skipped, and it is cleared whenever
 * the receiver is bound anew.
 */
#include "discover/MulticastTransport.h"

#include <QVariant>

#include "discover/UdpError.h"
#include "discover/core/DiscoveryProtocol.h"

namespace discover {

namespace {

constexpr int MulticastTtl = 1;  // the request stays on the local network

}  // namespace

MulticastTransport::MulticastTransport(QObject* parent) : DatagramTransport(parent) {
  connect(&receiver_, &QUdpSocket::readyRead, this, [this] { DrainReceiver(receiver_); });
  SetAddress(MulticastGroup);
}

MulticastTransport::~MulticastTransport() {
  open_ = false;
  sender_.close();
  receiver_.close();
}

// Before the receiver is bound, only the group is stored, and the join waits for Open.
void MulticastTransport::SetAddress(const std::string& group) {
  address_ = group;
  if (receiver_.state() != QAbstractSocket::BoundState) return;
  if (!joinedGroup_.isNull()) receiver_.leaveMulticastGroup(joinedGroup_);
  joinedGroup_.clear();
  ActivateReceiver();
}

void MulticastTransport::ActivateSender() {
  BindSender(sender_);
  sender_.setSocketOption(QAbstractSocket::MulticastTtlOption, MulticastTtl);
  // Loopback on: the machine's own request reaches its own receiver too.
  sender_.setSocketOption(QAbstractSocket::MulticastLoopbackOption, 1);
}

void MulticastTransport::ActivateReceiver() {
  if (port_ < 1) throw UdpError("No bindings specified.");
  // Checked before binding: a receiver that was unbound or sat on another port counts as having no
  // membership, so the group is joined again.
  const bool rebound = receiver_.state() != QAbstractSocket::BoundState || receiver_.localPort() != port_;
  BindReceiver(receiver_);
  if (rebound) joinedGroup_.clear();
  QHostAddress group;
  if (!group.setAddress(QString::fromStdString(address_)) || !group.isMulticast())
    throw UdpError("Cannot join '" + address_ + "': not an IPv4 multicast group. Use a group of 224.0.0.0/4.");
  // This group is already joined on this binding, so there is nothing more to do.
  if (joinedGroup_ == group) return;
  if (!receiver_.joinMulticastGroup(group))
    throw UdpError("Cannot join multicast group " + address_ + " on UDP port " + std::to_string(port_) + ": " +
                   receiver_.errorString().toStdString() +
                   ". Multicast needs a route for the group (a default route or one for 224.0.0.0/4).");
  joinedGroup_ = group;
}

void MulticastTransport::Open() {
  open_ = port_ >= 1;
  ActivateSender();
  ActivateReceiver();
}

void MulticastTransport::Close() {
  open_ = false;
  sender_.close();
}

void MulticastTransport::Send(const QByteArray& data) {
  ActivateSender();
  SendDatagram(sender_, data, address_, port_);
}

}  // namespace discover
