#include "traffic/links/TcpLink.h"

#include <QTcpSocket>
#include <QTimer>

#include "traffic/TcpDialog.h"
#include "toolkit/Text.h"

namespace traffic {

namespace {
constexpr int MaxPortNumber = 65535;
// Bytes taken from the kernel per read event: a flooding receiver is then worked off in
// slices between repaints and input, and TCP holds the sender back meanwhile.
constexpr qint64 ReadSliceBytes = 2048;

std::optional<TcpChoice> AskWithNewDialog() {
  TcpDialog dialog;
  return dialog.Ask();
}
}  // namespace

TcpLink::TcpLink(QObject* parent)
    : ReceiverLink(parent), socket_(std::make_unique<QTcpSocket>()), keepAlive_(std::make_unique<QTimer>()) {
  connect(socket_.get(), &QTcpSocket::connected, this, &TcpLink::Connected);
  connect(socket_.get(), &QTcpSocket::disconnected, this, &TcpLink::Disconnected);
  connect(socket_.get(), &QTcpSocket::readyRead, this, &TcpLink::ReadAvailable);
  connect(socket_.get(), &QTcpSocket::errorOccurred, this,
          [this](QAbstractSocket::SocketError error) { SocketError(error); });
  connect(keepAlive_.get(), &QTimer::timeout, this, &TcpLink::SendKeepAlive);
  socket_->setReadBufferSize(ReadSliceBytes);
}

TcpLink::~TcpLink() {
  const bool insideSocketSignal = InsideSignalOf(socket_.get());
  // The socket may signal while it is torn down; this object is half gone by then.
  socket_->disconnect(this);
  keepAlive_->disconnect(this);
  if (insideSocketSignal) socket_.release()->deleteLater();
}

void TcpLink::SetAddress(const std::string& host, int port) {
  host_ = host;
  port_ = port;
  preset_ = true;
}

void TcpLink::SetKeepAlivePeriod(int ms) {
  keepAlivePeriod_ = ms;
  if (keepAlive_->isActive()) keepAlive_->start(ms);
}

std::string TcpLink::Description() const {
  if (!connectedOnce_) return "TCP/IP: NA";
  if (host_ == "127.0.0.1" && port_ == LocalPort) return "Local";
  return "TCP/IP: " + host_ + "|" + std::to_string(port_);
}

bool TcpLink::Open() {
  if (!connectedOnce_ && !preset_) {
    std::optional<TcpChoice> choice = AskAddress ? AskAddress() : AskWithNewDialog();
    if (!choice) return false;
    host_ = choice->Host;
    port_ = toolkit::StrToIntDef(choice->PortText, DefaultPort);
  }
  // A number that is no TCP port cannot be connected; say so like a refused connect.
  if (port_ < 1 || port_ > MaxPortNumber) {
    RaiseMessage("Unable to connect with " + Description());
    return true;
  }
  socket_->connectToHost(QString::fromLatin1(host_.c_str()), static_cast<quint16>(port_));
  return true;
}

void TcpLink::Close() {
  if (socket_->state() == QAbstractSocket::ConnectedState) {
    socket_->disconnectFromHost();  // raises Close through Disconnected
    return;
  }
  keepAlive_->stop();
  socket_->abort();
}

bool TcpLink::IsOpen() const { return socket_->state() == QAbstractSocket::ConnectedState; }

void TcpLink::Connected() {
  connectedOnce_ = true;
  if (!RaiseState(LinkState::Open)) return;
  if (!IsOpen()) return;  // closed by the Open handler: no keep-alive
  keepAlive_->start(keepAlivePeriod_);
  SendKeepAlive();
}

void TcpLink::Disconnected() {
  if (!ReadAvailable()) return;
  keepAlive_->stop();
  RaiseState(LinkState::Closed);
}

bool TcpLink::ReadAvailable() {
  if (socket_->bytesAvailable() <= 0) return true;
  const QByteArray data = socket_->readAll();
  return data.isEmpty() || Receive(data.constData(), static_cast<std::size_t>(data.size()));
}

void TcpLink::SocketError(int error) {
  keepAlive_->stop();
  // A peer that hangs up is an ordinary disconnect: Disconnected follows.
  if (error == QAbstractSocket::RemoteHostClosedError) return;
  if (socket_->state() != QAbstractSocket::ConnectedState) {
    RaiseMessage("Unable to connect with " + Description());
    return;
  }
  RaiseMessage(Description() + ": " + socket_->errorString().toStdString());
}

void TcpLink::SendKeepAlive() {
  if (socket_->state() != QAbstractSocket::ConnectedState) return;
  socket_->write(KeepAlive.data(), static_cast<qint64>(KeepAlive.size()));
}

}  // namespace traffic
