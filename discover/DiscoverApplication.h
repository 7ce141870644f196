#pragma once
// Discover's application shell: every error that escapes an event handler is appended to
// Discover.err and otherwise ignored (nothing is shown), and one copy runs per user: a
// second start asks the first, over a local socket, to restore and raise its window.
#include <QApplication>
#include <QCoreApplication>
#include <QLoggingCategory>
#include <QString>
#include <functional>
#include <memory>

#include "toolkit/ErrorLog.h"

class QLocalServer;
class QWidget;

namespace discover {

Q_DECLARE_LOGGING_CATEGORY(lcApp)


// Name of the single-copy marker: title + "12345" + the user, e.g. "Discover12345-1000".
QString SingleCopyName(const QString& title);

// Shows a window in its normal state when minimised and brings it, and any modal
// window above it, to the front.
void RestoreAndRaise(QWidget* window);

class TApp : public QApplication {
  Q_OBJECT
 public:
  // Title from the version item "ProductName", application name from "InternalName".
  TApp(int& argc, char** argv);
  ~TApp() override;

  const toolkit::ErrorLog& ErrorLog() const { return errorLog_; }
  const QString& Title() const { return title_; }
  void SetTitle(const QString& title) { title_ = title; }

  // True when another copy runs (it has been asked to come to the front); otherwise this
  // copy becomes the running one and emits RaiseRequested when a later copy starts.
  bool AlreadyRunning();

  bool notify(QObject* receiver, QEvent* event) override;

 signals:
  void RaiseRequested();

 private:
  void AcceptRaiseRequests();

  toolkit::ErrorLog errorLog_;
  QString title_;
  QLocalServer* server_ = nullptr;
};

// The window-less listing mode's application: the same error log, no display needed.
class TConsoleApp : public QCoreApplication {
 public:
  TConsoleApp(int& argc, char** argv);
  const toolkit::ErrorLog& ErrorLog() const { return errorLog_; }
  bool notify(QObject* receiver, QEvent* event) override;

 private:
  toolkit::ErrorLog errorLog_;
};

}  // namespace discover
