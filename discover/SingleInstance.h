#pragma once
// One running copy of Discover per user: a second start asks the first, over a local
// socket, to restore and raise its window, and ends.
#include <QObject>
#include <QString>

#include "toolkit/ErrorLog.h"

class QLocalServer;
class QWidget;

namespace discover {

// Name of the single-copy marker: title + "12345" + the user, e.g. "Discover12345-1000".
QString SingleInstanceName(const QString& title);

// Shows a window in its normal state when minimised and brings it, and any modal
// window above it, to the front.
void RestoreAndRaise(QWidget* window);

class SingleInstance : public QObject {
  Q_OBJECT
 public:
  // A marker that cannot be made is written to errorLog; a second copy then runs too.
  SingleInstance(const QString& name, const toolkit::ErrorLog& errorLog, QObject* parent = nullptr);

  // True when another copy runs (it has been asked to come to the front); otherwise this
  // copy becomes the running one and emits raiseRequested whenever a later copy starts.
  bool AlreadyRunning();

 signals:
  void raiseRequested();

 private:
  void AcceptRaiseRequests();

  QString name_;
  const toolkit::ErrorLog& errorLog_;
  QLocalServer* server_ = nullptr;
};

}  // namespace discover
