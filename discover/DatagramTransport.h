#pragma once
// Datagram transports of the discovery pass: plain UDP (limited broadcast or
// one unicast address at a time) and IP multicast. A transport knows nothing
// of the protocol: it sends the bytes it is given and hands every datagram
// that arrives on the discovery port to OnRead, on the GUI thread.
#include <QByteArray>
#include <QObject>
#include <QUdpSocket>
#include <functional>
#include <string>

#include "toolkit/Text.h"
#include "toolkit/Error.h"

namespace discover {

class EUDPError : public toolkit::Error {
 public:
  using toolkit::Error::Error;
  const char* ClassName() const override { return "EUDPError"; }
};

class TUDPMediaAbs;
// (sender transport, datagram bytes, sender's dotted IPv4 address, sender's port)
using TUDPReadEvent = std::function<void(TUDPMediaAbs*, const QByteArray&, const std::string&, int)>;

class TUDPMediaAbs : public QObject {
  Q_OBJECT
 public:
  TUDPReadEvent OnRead;  // set by the owner before Open

  const std::string& Address() const { return Address_; }
  int Port() const { return Port_; }

  virtual void SetAddress(const std::string& address) = 0;
  virtual void SetPort(int port) = 0;
  // 1 when done; a socket that cannot be bound raises EUDPError.
  virtual int Open() = 0;
  virtual int Close() = 0;
  // One datagram to Address:Port; a refused send raises EUDPError.
  virtual void Send(const QByteArray& data) = 0;

 protected:
  using QObject::QObject;
  // Reads pending datagrams, a batch per call; hands each to OnRead while reading is bound.
  void DrainReceiver(QUdpSocket& receiver);
  // Binds receiver to Port on all local addresses, shared with other listeners.
  void BindReceiver(QUdpSocket& receiver);

  std::string Address_;
  int Port_ = 0;
  bool ReadBound_ = false;
};

class TUDPNorm : public TUDPMediaAbs {
  Q_OBJECT
 public:
  explicit TUDPNorm(QObject* parent = nullptr);
  ~TUDPNorm() override;

  bool Broadcast() const { return Broadcast_; }

  void SetAddress(const std::string& address) override;
  void SetPort(int port) override;
  int Open() override;
  int Close() override;
  void Send(const QByteArray& data) override;

 private:
  void ActivateSender();
  void ReceiverReadyRead();

  QUdpSocket Sender_;
  QUdpSocket Receiver_;
  bool Broadcast_ = false;
};

class TUDPMulticast : public TUDPMediaAbs {
  Q_OBJECT
 public:
  explicit TUDPMulticast(QObject* parent = nullptr);
  ~TUDPMulticast() override;

  void SetAddress(const std::string& group) override;
  void SetPort(int port) override;
  int Open() override;
  int Close() override;
  void Send(const QByteArray& data) override;

 private:
  void ActivateSender();
  void ActivateReceiver();
  void ReceiverReadyRead();

  QUdpSocket Sender_;
  QUdpSocket Receiver_;
  QHostAddress JoinedGroup_;
};

}  // namespace discover
