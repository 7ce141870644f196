#pragma once
// How long the program takes to show its window, as a user waits for it: with
// TRAFFIC_EXIT_AFTER_FIRST_PAINT set in the environment, the program writes the
// monotonic clock (nanoseconds) at the end of the window's first paint to its standard
// output and ends. bench_start reads it; without the variable nothing is watched.
#include <QObject>

class QWidget;

namespace traffic {

class FirstPaintProbe : public QObject {
 public:
  static constexpr const char* Variable = "TRAFFIC_EXIT_AFTER_FIRST_PAINT";
  // Watches the window (and is owned by it) when the variable is set.
  static void WatchIfAsked(QWidget& window);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  using QObject::QObject;
  bool painted_ = false;
};

}  // namespace traffic
