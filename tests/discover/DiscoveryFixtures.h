#pragma once
// Helpers for the discovery tests: a device responder over real sockets, a
// listener that records the devices a pass announces, and a free discovery port.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sched.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QNetworkDatagram>
#include <QObject>
#include <QTest>
#include <QUdpSocket>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "discover/DiscoveryPass.h"
#include "discover/InterfaceSource.h"
#include "discover/core/DeviceRecord.h"

// A port nobody uses right now, so that test programs can run side by side.
inline quint16 FreeUdpPort() {
  QUdpSocket probe;
  probe.bind(QHostAddress::AnyIPv4, 0);
  return probe.localPort();
}

// Interfaces of the test's own making in place of the machine's, so that Scan Subnet and
// the directed broadcasts stay on loopback addresses.
class FakeInterfaces : public discover::InterfaceSource {
 public:
  std::vector<discover::LocalInterface> UpInterfaces() const override { return Interfaces; }
  std::vector<discover::LocalInterface> Interfaces;
};

// A UDP socket made inside the network namespace at nsPath (a device network of
// netns_run.sh), bound to address:port with address sharing; -1 when that fails. Only
// the helper thread enters the namespace; the socket stays in it.
inline int BoundSocketIn(const std::string& nsPath, const QString& address, quint16 port) {
  int result = -1;
  std::thread([&] {
    const int ns = ::open(nsPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (ns < 0) return;
    const bool entered = ::setns(ns, CLONE_NEWNET) == 0;
    ::close(ns);
    if (!entered) return;
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    const int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    ::setsockopt(fd, IPPROTO_IP, IP_RECVTTL, &one, sizeof one);  // for the hop limit of what arrives
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_port = htons(port);
    local.sin_addr.s_addr = htonl(QHostAddress(address).toIPv4Address());
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) {
      ::close(fd);
      return;
    }
    result = fd;
  }).join();
  return result;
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
class DeviceResponder : public QObject {
 public:
  struct Request {
    QString To;
    QByteArray Data;
    int HopLimit;
    qint64 AtMs;
  };

  explicit DeviceResponder(quint16 port) : port_(port) { clock_.start(); }

  // Listens on address:port, shared with other responders; in the network namespace at
  // nsPath when one is given.
  bool Listen(const QString& address, const std::string& nsPath = "") {
    auto socket = std::make_unique<QUdpSocket>();
    if (!Bind(*socket, address, port_, nsPath)) return false;
    QUdpSocket* raw = socket.get();
    connect(raw, &QUdpSocket::readyRead, this, [this, raw, address] { Drain(*raw, address); });
    sockets_.push_back(std::move(socket));
    return true;
  }

  bool JoinGroup(const QString& group) { return sockets_.back()->joinMulticastGroup(QHostAddress(group)); }

  // Replies go out from this socket instead of the listening one.
  bool ReplyFrom(const QString& address, const std::string& nsPath = "") {
    replySocket_ = std::make_unique<QUdpSocket>();
    return Bind(*replySocket_, address, 0, nsPath);
  }
  quint16 ReplyPort() const { return replySocket_ ? replySocket_->localPort() : port_; }

  bool WaitForCount(std::size_t count, int timeoutMs = 3000) {
    return QTest::qWaitFor([&] { return Requests.size() >= count; }, timeoutMs);
  }

  QByteArray Reply;
  std::vector<Request> Requests;

 private:
  void Drain(QUdpSocket& socket, const QString& address) {
    while (socket.hasPendingDatagrams()) {
      const QNetworkDatagram datagram = socket.receiveDatagram();
      if (!datagram.isValid()) return;
      Requests.push_back({address, datagram.data(), datagram.hopLimit(), clock_.elapsed()});
      if (Reply.isEmpty()) continue;
      QUdpSocket& out = replySocket_ ? *replySocket_ : socket;
      out.writeDatagram(Reply, datagram.senderAddress(), port_);
    }
  }

  static bool Bind(QUdpSocket& socket, const QString& address, quint16 port, const std::string& nsPath) {
    if (nsPath.empty())
      return socket.bind(QHostAddress(address), port, QUdpSocket::ShareAddress | QUdpSocket::ReuseAddressHint);
    const int fd = BoundSocketIn(nsPath, address, port);
    if (fd < 0) return false;
    if (socket.setSocketDescriptor(fd, QAbstractSocket::BoundState)) return true;
    ::close(fd);
    return false;
  }

  quint16 port_;
  QElapsedTimer clock_;
  std::vector<std::unique_ptr<QUdpSocket>> sockets_;
  std::unique_ptr<QUdpSocket> replySocket_;
};

// A listener window's stand-in: keeps every record announced to it through the event
// loop and notes its id in a log shared by several listeners, to show the order.
class RecordListener : public QObject {
 public:
  RecordListener(int id, std::vector<int>* order) : id_(id), order_(order) {}

  void Listen(discover::DiscoveryPass& pass) {
    connect(&pass, &discover::DiscoveryPass::deviceFound, this, &RecordListener::Record, Qt::QueuedConnection);
  }

  std::vector<discover::DeviceRecord> Records;

 private:
  void Record(const discover::DeviceRecord& record) {
    Records.push_back(record);
    if (order_) order_->push_back(id_);
  }

  int id_;
  std::vector<int>* order_;
};
