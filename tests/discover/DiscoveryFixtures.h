#pragma once
// Helpers for the discovery tests: a device responder over real sockets, a
// listener that records posted device records, and a free discovery port.
#include <QElapsedTimer>
#include <QNetworkDatagram>
#include <QObject>
#include <QTest>
#include <QUdpSocket>
#include <memory>
#include <string>
#include <vector>

#include "discover/core/DiscoveryProtocol.h"
#include "discover/DiscRespEvent.h"

// A port nobody uses right now, so that test programs can run side by side.
inline quint16 FreeUdpPort() {
  QUdpSocket probe;
  probe.bind(QHostAddress::AnyIPv4, 0);
  return probe.localPort();
}

inline QByteArray Bytes(std::initializer_list<uint8_t> bytes) {
  QByteArray out;
  for (uint8_t b : bytes) out.append(static_cast<char>(b));
  return out;
}

// Header of a reply followed by its text.
inline QByteArray ReplyDatagram(const std::string& text) {
  return Bytes({0xC3, 0x3C, 0x00, 0x01}) + QByteArray::fromStdString(text);
}

inline std::string Text(const char* field, std::size_t width) {
  std::string s(field, width);
  return s.substr(0, s.find('\0'));
}

// Stands in for devices: listens on given addresses at the discovery port,
// records what arrives and, when Reply is set, answers to the sender's address
// at the discovery port (devices answer to that port, not the sender's).
class TResponder : public QObject {
 public:
  struct TReceived {
    QString To;
    QByteArray Data;
    int HopLimit;
    qint64 AtMs;
  };

  explicit TResponder(quint16 port) : Port_(port) { Clock_.start(); }

  // Listens on address:port, shared with the pass's own receiver.
  bool Listen(const QString& address) {
    auto socket = std::make_unique<QUdpSocket>();
    if (!socket->bind(QHostAddress(address), Port_, QUdpSocket::ShareAddress | QUdpSocket::ReuseAddressHint))
      return false;
    QUdpSocket* raw = socket.get();
    connect(raw, &QUdpSocket::readyRead, this, [this, raw, address] { Drain(*raw, address); });
    Sockets_.push_back(std::move(socket));
    return true;
  }

  bool JoinGroup(const QString& group) { return Sockets_.back()->joinMulticastGroup(QHostAddress(group)); }

  // Replies go out from this socket instead of the listening one.
  bool ReplyFrom(const QString& address) {
    ReplySocket_ = std::make_unique<QUdpSocket>();
    return ReplySocket_->bind(QHostAddress(address), 0);
  }
  quint16 ReplyPort() const { return ReplySocket_ ? ReplySocket_->localPort() : Port_; }

  bool WaitForCount(std::size_t count, int timeoutMs = 3000) {
    return QTest::qWaitFor([&] { return Received.size() >= count; }, timeoutMs);
  }

  QByteArray Reply;
  std::vector<TReceived> Received;

 private:
  void Drain(QUdpSocket& socket, const QString& address) {
    while (socket.hasPendingDatagrams()) {
      const QNetworkDatagram datagram = socket.receiveDatagram();
      if (!datagram.isValid()) return;
      Received.push_back({address, datagram.data(), datagram.hopLimit(), Clock_.elapsed()});
      if (Reply.isEmpty()) continue;
      QUdpSocket& out = ReplySocket_ ? *ReplySocket_ : socket;
      out.writeDatagram(Reply, datagram.senderAddress(), Port_);
    }
  }

  quint16 Port_;
  QElapsedTimer Clock_;
  std::vector<std::unique_ptr<QUdpSocket>> Sockets_;
  std::unique_ptr<QUdpSocket> ReplySocket_;
};

// A listener window's stand-in: keeps every record posted to it and notes
// its id in a log shared by several listeners, to show the posting order.
class TRecordListener : public QObject {
 public:
  TRecordListener(int id, std::vector<int>* order) : Id_(id), Order_(order) {}

  bool event(QEvent* e) override {
    if (e->type() != discover::WM_UDPDISCRESP) return QObject::event(e);
    Recs.push_back(static_cast<discover::TUDPDiscRespEvent*>(e)->Rec);
    if (Order_) Order_->push_back(Id_);
    return true;
  }

  std::vector<discover::DeviceRecord> Recs;

 private:
  int Id_;
  std::vector<int>* Order_;
};
