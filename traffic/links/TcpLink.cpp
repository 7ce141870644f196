#include "traffic/links/TcpLink.h"

#include "traffic/Latin1Text.h"

#include <QTcpSocket>
#include <QTimer>

namespace traffic {

namespace {
constexpr int MaxPortNumber = 65535;
// Bytes taken from the kernel per read event: a flooding receiver is then worked off in
// slices between repaints and input, and TCP holds the sender back meanwhile.
constexpr qint64 ReadSliceBytes = 2048;
constexpr const char* LoopbackHost = "127.0.0.1";
}  // namespace

// The socket and the timer are children: they go with the link, after its connections
// to them are gone.
TcpLink::TcpLink(const std::string& host, int port, QObject* parent)
    : ReceiverLink(parent),
      socket_(new QTcpSocket(this)),
      keepAlive_(new QTimer(this)),
      host_(host),
      port_(port) {
  connect(socket_, &QTcpSocket::connected, this, &TcpLink::Connected);
  connect(socket_, &QTcpSocket::disconnected, this, &TcpLink::Disconnected);
  connect(socket_, &QTcpSocket::readyRead, this, &TcpLink::ReadAvailable);
  connect(socket_, &QTcpSocket::errorOccurred, this,
          [this](QAbstractSocket::SocketError error) { SocketError(error); });
  connect(keepAlive_, &QTimer::timeout, this, &TcpLink::SendKeepAlive);
  socket_->setReadBufferSize(ReadSliceBytes);
}

void TcpLink::SetKeepAlivePeriod(int ms) {
  keepAlivePeriod_ = ms;
  if (keepAlive_->isActive()) keepAlive_->start(ms);
}

std::string TcpLink::Description() const {
  if (!connectedOnce_) return "TCP/IP: NA";
  if (host_ == LoopbackHost && port_ == localRelayPort_) return "Local";
  return "TCP/IP: " + EndpointText(host_, port_);
}

void TcpLink::Open() {
  // A number that is no TCP port cannot be connected; say so like a refused connect.
  if (port_ < 1 || port_ > MaxPortNumber) {
    emit message("Unable to connect with " + Description());
    return;
  }
  socket_->connectToHost(Latin1(host_), static_cast<quint16>(port_));
}

void TcpLink::Close() {
  if (socket_->state() == QAbstractSocket::ConnectedState) {
    socket_->disconnectFromHost();  // announces Closed through Disconnected
    return;
  }
  keepAlive_->stop();
  socket_->abort();
}

bool TcpLink::IsOpen() const { return socket_->state() == QAbstractSocket::ConnectedState; }

void TcpLink::Connected() {
  connectedOnce_ = true;
  ChangeState(LinkState::Open);
  if (!IsOpen()) return;  // closed by whoever heard of the opening: no keep-alive
  keepAlive_->start(keepAlivePeriod_);
  SendKeepAlive();
}

void TcpLink::Disconnected() {
  ReadAvailable();
  keepAlive_->stop();
  ChangeState(LinkState::Closed);
}

void TcpLink::ReadAvailable() {
  if (socket_->bytesAvailable() <= 0) return;
  const QByteArray data = socket_->readAll();
  if (!data.isEmpty()) Receive(data.constData(), static_cast<std::size_t>(data.size()));
}

void TcpLink::SocketError(int error) {
  keepAlive_->stop();
  // A peer that hangs up is an ordinary disconnect: Disconnected follows.
  if (error == QAbstractSocket::RemoteHostClosedError) return;
  if (socket_->state() != QAbstractSocket::ConnectedState) {
    emit message("Unable to connect with " + Description());
    return;
  }
  emit message(Description() + ": " + socket_->errorString().toStdString());
}

void TcpLink::SendKeepAlive() {
  if (socket_->state() != QAbstractSocket::ConnectedState) return;
  socket_->write(KeepAlive.data(), static_cast<qint64>(KeepAlive.size()));
}

}  // namespace traffic
