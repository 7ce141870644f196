#include "discover/DiscoverApplication.h"

#include <unistd.h>

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QWidget>

#include "toolkit/Text.h"
#include "toolkit/ErrorLog.h"
#include "toolkit/VersionInfo.h"

namespace discover {

Q_LOGGING_CATEGORY(lcApp, "discover.app")

namespace {

constexpr int ProductNameItem = 7;
constexpr int InternalNameItem = 3;
const char* const SingleCopySuffix = "12345";
// Long enough for a busy desktop to accept the connection, short enough not to be felt.
constexpr int ConnectTimeoutMs = 1000;
constexpr int LockTimeoutMs = 5000;

QString VersionText(int item) { return QString::fromLatin1(toolkit::GetVersionItem(item).c_str()); }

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

QString SingleCopyName(const QString& title) {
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

TApp::TApp(int& argc, char** argv) : QApplication(argc, argv) {
  title_ = VersionText(ProductNameItem);
  setApplicationName(VersionText(InternalNameItem));
}

TApp::~TApp() = default;

bool TApp::notify(QObject* receiver, QEvent* event) {
  return toolkit::DeliverLogged([&] { return QApplication::notify(receiver, event); }, errorLog_);
}

bool TApp::AlreadyRunning() {
  const QString name = SingleCopyName(title_);
  // Two copies started at the same moment take turns; a lock left by a crashed copy is
  // taken over because its process is gone.
  QLockFile lock(QDir(QDir::tempPath()).filePath(name + ".lock"));
  lock.tryLock(LockTimeoutMs);
  if (AskRunningCopyToRaise(name)) {
    qCDebug(lcApp) << "Another copy is running; asked it to come to the front";
    return true;
  }
  // Nobody answers: a socket file still there was left by a copy that crashed.
  QLocalServer::removeServer(name);
  server_ = new QLocalServer(this);
  server_->setSocketOptions(QLocalServer::UserAccessOption);
  if (!server_->listen(name)) {
    errorLog_.Append("EAppError", "Unable to listen on " + name.toStdString() + ": " +
                                      server_->errorString().toStdString() +
                                      "; a second copy will not be refused");
    return false;
  }
  connect(server_, &QLocalServer::newConnection, this, &TApp::AcceptRaiseRequests);
  return false;
}

void TApp::AcceptRaiseRequests() {
  while (QLocalSocket* socket = server_->nextPendingConnection()) {
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    qCDebug(lcApp) << "Raise requested by another copy";
    emit RaiseRequested();
  }
}

TConsoleApp::TConsoleApp(int& argc, char** argv) : QCoreApplication(argc, argv) {
  setApplicationName(VersionText(InternalNameItem));
}

bool TConsoleApp::notify(QObject* receiver, QEvent* event) {
  return toolkit::DeliverLogged([&] { return QCoreApplication::notify(receiver, event); }, errorLog_);
}

}  // namespace discover
