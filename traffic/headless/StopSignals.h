#pragma once
// SIGINT and SIGTERM as a Qt signal on the event loop: the handler only writes a byte
// into a socket pair, and a notifier reads it back on the loop's thread.
#include <QObject>

class QSocketNotifier;

namespace traffic {

class StopSignals : public QObject {
  Q_OBJECT
 public:
  // Installs the handlers; one instance at a time.
  explicit StopSignals(QObject* parent = nullptr);
  // Puts the default handlers back.
  ~StopSignals() override;

 signals:
  void stopRequested(int signalNumber);

 private:
  void Drain();

  QSocketNotifier* notifier_;
};

}  // namespace traffic
