#pragma once
// Plain UDP: requests to the limited broadcast address or to one unicast address at a
// time, replies on a receiver bound to the discovery port.
#include <QUdpSocket>
#include <array>
#include <string>

#include "discover/DatagramTransport.h"

namespace discover {

class UdpTransport : public DatagramTransport {
  Q_OBJECT
 public:
  explicit UdpTransport(QObject* parent = nullptr);
  ~UdpTransport() override;

  // True while the address is the limited broadcast address.
  bool Broadcast() const { return broadcast_; }

  void SetAddress(const std::string& address) override;
  // Port 0 opens without a receiver: nothing could answer to it.
  void Open() override;
  // The receiver stays bound; its datagrams are dropped.
  void Close() override;
  void Send(const QByteArray& data) override;
  // One datagram to a subnet's broadcast address at Port, with broadcast permission for
  // this send only.
  void SendDirectedBroadcast(const QByteArray& data, const std::string& address);
  bool ReadyToSend() const override;

 private:
  // A request to a host whose hardware address is unknown waits in its socket's buffer
  // while the kernel asks for it, about 3 s, and most addresses of a sweep have no host:
  // at one probe per 10 ms one socket's buffer fills and the sweep slows to half pace.
  // Requests go out from whichever of a few senders has room.
  static constexpr std::size_t SenderCount = 4;
  QUdpSocket& Sender();

  std::array<QUdpSocket, SenderCount> senders_;
  QUdpSocket receiver_;
  bool broadcast_ = false;
};

}  // namespace discover
