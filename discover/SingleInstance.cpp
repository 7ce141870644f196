#include "discover/SingleInstance.h"

#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QWidget>

#include "discover/LogCategories.h"

namespace discover {

namespace {

const char* const SingleCopySuffix = "12345";
// Long enough for a busy desktop to accept the connection, short enough not to be felt.
constexpr int ConnectTimeoutMs = 1000;
constexpr int LockTimeoutMs = 5000;

// Connecting is the request: the running copy raises its window for every connection.
bool AskRunningCopyToRaise(const QString& name) {
  QLocalSocket socket;
  socket.connectToServer(name);
  if (!socket.waitForConnected(ConnectTimeoutMs)) return false;
  socket.disconnectFromServer();
  if (socket.state() != QLocalSocket::UnconnectedState) socket.waitForDisconnected(ConnectTimeoutMs);
  return true;
}

}  // namespace

QString SingleInstanceName(const QString& title) {
  return title + SingleCopySuffix + "-" + QString::number(::getuid());
}

void RestoreAndRaise(QWidget* window) {
  if (!window) return;
  if (window->isMinimized()) window->showNormal();
  window->raise();
  window->activateWindow();
  QWidget* modal = QApplication::activeModalWidget();
  if (modal && modal != window) modal->raise();
}

SingleInstance::SingleInstance(const QString& name, const toolkit::ErrorLog& errorLog, QObject* parent)
    : QObject(parent), name_(name), errorLog_(errorLog) {}

bool SingleInstance::AlreadyRunning() {
  // Two copies started at the same moment take turns; a lock left by a crashed copy is
  // taken over because its process is gone.
  QLockFile lock(QDir(QDir::tempPath()).filePath(name_ + ".lock"));
  lock.tryLock(LockTimeoutMs);
  if (AskRunningCopyToRaise(name_)) {
    qCDebug(lcApp) << "Another copy is running; asked it to come to the front";
    return true;
  }
  // Nobody answers: a socket file still there was left by a copy that crashed.
  QLocalServer::removeServer(name_);
  server_ = new QLocalServer(this);
  server_->setSocketOptions(QLocalServer::UserAccessOption);
  if (!server_->listen(name_)) {
    errorLog_.Append("EAppError", "Unable to listen on " + name_.toStdString() + ": " +
                                      server_->errorString().toStdString() + "; a second copy will not be refused");
    return false;
  }
  connect(server_, &QLocalServer::newConnection, this, &SingleInstance::AcceptRaiseRequests);
  return false;
}

void SingleInstance::AcceptRaiseRequests() {
  while (QLocalSocket* socket = server_->nextPendingConnection()) {
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    qCDebug(lcApp) << "Raise requested by another copy";
    emit raiseRequested();
  }
}

}  // namespace discover
