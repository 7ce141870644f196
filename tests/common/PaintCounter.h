#pragma once
// Counts the paint events of the widget it is installed on as an event filter.
#include <QEvent>
#include <QObject>

class PaintCounter : public QObject {
 public:
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Paint) ++Paints;
    return false;
  }
  int Paints = 0;
};
