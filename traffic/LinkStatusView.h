#pragma once
// One status-bar field per receiver link that is not closed: what it connects to, where
// it stands, its lines per second and its rejected lines, with its totals in the
// tooltip. Refreshed every second, since the rate and the countdown to the next try
// move without any event.
#include <QObject>
#include <QTimer>
#include <vector>

#include "toolkit/Clock.h"

class QLabel;
class QStatusBar;

namespace traffic {

class LinkList;

class LinkStatusView : public QObject {
  Q_OBJECT
 public:
  static constexpr int RefreshMs = 1000;

  LinkStatusView(const LinkList& links, QStatusBar& bar, const toolkit::Clock& clock,
                 QObject* parent = nullptr);

  void Refresh();

 private:
  void Resize(std::size_t count);

  const LinkList& links_;
  QStatusBar& bar_;
  const toolkit::Clock& clock_;
  QTimer timer_;
  std::vector<QLabel*> fields_;  // owned by the status bar, named "linkStatus"
};

}  // namespace traffic
