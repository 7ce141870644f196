#pragma once
// IP multicast: requests to a group with time-to-live 1 and loopback on, replies on a
// receiver bound to the discovery port and joined to the group.
#include <QHostAddress>
#include <QUdpSocket>
#include <string>

#include "discover/DatagramTransport.h"

namespace discover {

class MulticastTransport : public DatagramTransport {
  Q_OBJECT
 public:
  explicit MulticastTransport(QObject* parent = nullptr);
  ~MulticastTransport() override;

  // An open receiver moves to the new group.
  void SetAddress(const std::string& group) override;
  // A port below 1 raises UdpError "No bindings specified." after the sender is bound.
  void Open() override;
  // The receiver stays bound and joined; its datagrams are dropped.
  void Close() override;
  void Send(const QByteArray& data) override;
  bool ReadyToSend() const override { return SenderReady(sender_); }

 private:
  void ActivateSender();
  void ActivateReceiver();

  QUdpSocket sender_;
  QUdpSocket receiver_;
  QHostAddress joinedGroup_;
};

}  // namespace discover
