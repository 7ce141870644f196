#pragma once
// Datagram transports of the discovery pass: plain UDP (limited broadcast or one unicast
// address at a time) and IP multicast. A transport knows nothing of the protocol: it
// sends the bytes it is given and announces every datagram that arrives on the
// discovery port while it is open, on the GUI thread.
#include <QByteArray>
#include <QObject>
#include <QString>
#include <string>

class QUdpSocket;

namespace discover {

// "UDP port 6767 is in use by another program. ...": the reason a receiver cannot bind.
std::string PortInUseMessage(int port);

class DatagramTransport : public QObject {
  Q_OBJECT
 public:
  const std::string& Address() const { return address_; }
  int Port() const { return port_; }
  const std::string& ReceiveAddress() const { return receiveAddress_; }

  virtual void SetAddress(const std::string& address) = 0;
  void SetPort(int port) { port_ = port; }
  // The local address the receiver binds: every address (the default), or one of them.
  void SetReceiveAddress(const std::string& address) { receiveAddress_ = address; }
  // Binds the sockets; one that cannot be bound raises UdpError. The discovery port is
  // bound for this program alone: a second program on it would take its replies.
  virtual void Open() = 0;
  // Datagrams that arrive from now on are dropped, until the next Open.
  virtual void Close() = 0;
  // One datagram to Address:Port; a refused send raises UdpError.
  virtual void Send(const QByteArray& data) = 0;
  // False while a send would have to wait for room in the socket's buffer.
  virtual bool ReadyToSend() const = 0;

 signals:
  void datagramReceived(const QByteArray& datagram, const QString& senderAddress, int senderPort);

 protected:
  using QObject::QObject;

  // Reads pending datagrams, a batch per call, and announces each while open.
  void DrainReceiver(QUdpSocket& receiver);
  // Binds receiver to Port on ReceiveAddress, not shared with any other socket.
  void BindReceiver(QUdpSocket& receiver);
  // A sender uses an ephemeral local port, without broadcast permission.
  static void BindSender(QUdpSocket& sender);
  // False while the sender's buffer is full: requests to hosts whose hardware address is
  // still being resolved wait there, and a sweep over absent hosts fills it.
  static bool SenderReady(const QUdpSocket& sender);
  // broadcast: permission to broadcast for this one send only.
  static void SendDatagram(QUdpSocket& sender, const QByteArray& data, const std::string& address, int port,
                           bool broadcast = false);

  std::string address_;
  std::string receiveAddress_ = "0.0.0.0";
  int port_ = 0;
  bool open_ = false;
};

}  // namespace discover
