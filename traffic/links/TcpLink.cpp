#include "traffic/links/TcpLink.h"

#include <QTcpSocket>
#include <QTimer>

#include "traffic/Latin1Text.h"

namespace traffic {

namespace {
constexpr int MaxPortNumber = 65535;
// Bytes taken from the kernel per read event: a flooding receiver is then worked off in
// slices between repaints and input, and TCP holds the sender back meanwhile.
constexpr qint64 ReadSliceBytes = 2048;
constexpr const char* LoopbackHost = "127.0.0.1";
constexpr const char* PortOutOfRange = "not a TCP port (1..65535)";
constexpr const char* ResetByPeer = "Connection reset by peer";
constexpr const char* ClosedByPeer = "The receiver closed the connection";
}  // namespace

// The socket and the timer are children: they go with the link, after its connections
// to them are gone.
TcpLink::TcpLink(const std::string& host, int port, QObject* parent)
    : ReceiverLink(parent), socket_(new QTcpSocket(this)), keepAlive_(new QTimer(this)), host_(host), port_(port) {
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

bool TcpLink::IsLocal() const { return host_ == LoopbackHost && port_ == localRelayPort_; }

std::string TcpLink::Description() const {
  if (!connectedOnce_) return "TCP/IP: NA";
  if (IsLocal()) return "Local";
  return "TCP/IP: " + EndpointText(host_, port_);
}

std::string TcpLink::StatusName() const {
  if (IsLocal()) return "Local (" + EndpointText(host_, port_) + ")";
  return "TCP/IP: " + EndpointText(host_, port_);
}

void TcpLink::Open() {
  closing_ = false;
  lossReason_.clear();
  lossByError_ = false;
  // A number that is no TCP port cannot be connected; say so like a refused connect.
  if (port_ < 1 || port_ > MaxPortNumber) {
    emit failed(PortOutOfRange);
    return;
  }
  socket_->connectToHost(Latin1(host_), static_cast<quint16>(port_));
}

void TcpLink::Close() {
  closing_ = true;
  probe_.Release();  // else the connection would stay open in the kernel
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
  up_ = true;
  probe_.Watch(socket_->socketDescriptor());
  ChangeState(LinkState::Open);
  if (!IsOpen()) return;  // closed by whoever heard of the opening: no keep-alive
  keepAlive_->start(keepAlivePeriod_);
  SendKeepAlive();
}

void TcpLink::Disconnected() {
  ReadAvailable();
  keepAlive_->stop();
  probe_.Release();
  if (!up_) return;
  up_ = false;
  if (!closing_) emit lost(lossReason_.empty() ? ClosedByPeer : lossReason_, lossByError_);
  ChangeState(LinkState::Closed);
}

void TcpLink::ReadAvailable() {
  if (socket_->bytesAvailable() <= 0) return;
  const QByteArray data = socket_->readAll();
  if (!data.isEmpty()) Receive(data.constData(), static_cast<std::size_t>(data.size()));
}

// Before the link is up an error is a failed attempt; after, it says why the link is
// lost, which Disconnected announces.
void TcpLink::SocketError(int error) {
  keepAlive_->stop();
  if (!up_) {
    if (!closing_) emit failed(FromLatin1(socket_->errorString()));
    return;
  }
  if (error == QAbstractSocket::RemoteHostClosedError) {
    lossByError_ = probe_.WasReset();
    lossReason_ = lossByError_ ? ResetByPeer : ClosedByPeer;
  } else {
    lossByError_ = true;
    lossReason_ = FromLatin1(socket_->errorString());
  }
  probe_.Release();
  // Whatever the error, the connection is over; abort (once Qt is done with this error)
  // makes sure Disconnected runs.
  QTimer::singleShot(0, socket_, [socket = socket_] { socket->abort(); });
}

void TcpLink::SendKeepAlive() {
  if (socket_->state() != QAbstractSocket::ConnectedState) return;
  socket_->write(KeepAlive.data(), static_cast<qint64>(KeepAlive.size()));
}

}  // namespace traffic
