/*
 * An event filter that, when the environment variable is set, prints the monotonic clock in
 * nanoseconds after the watched window's first paint and then exits.
 */
#include "traffic/FirstPaintProbe.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace traffic {

void FirstPaintProbe::WatchIfAsked(QWidget& window) {
  if (std::getenv(Variable) == nullptr) return;
  // Parented to the window, so it is deleted with it.
  window.installEventFilter(new FirstPaintProbe(&window));
}

bool FirstPaintProbe::eventFilter(QObject* watched, QEvent* event) {
  // The painted_ flag lets only the first paint act; no event is ever swallowed.
  if (event->type() != QEvent::Paint || painted_) return QObject::eventFilter(watched, event);
  painted_ = true;
  // Queued: runs once the whole window has been painted and flushed.
  QTimer::singleShot(0, [] {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    std::printf("%lld\n", static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
    std::fflush(stdout);
    QCoreApplication::exit(0);
  });
  return QObject::eventFilter(watched, event);
}

}  // namespace traffic
