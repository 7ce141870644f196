#pragma once
// One status-bar field per receiver link that is not closed (the first MaxFields - 1 of
// many, the rest counted in one more field): what it connects to, where
// it stands, its lines per second and its rejected lines, with its totals in the
// tooltip. Refreshed every second, since the rate and the countdown to the next try
// move without any event, and soon after a link's status changed: a burst of changes
// (a thousand links opening) costs one refresh, not one per change.
#include <QObject>
#include <QTimer>
#include <cstddef>
#include <vector>

#include "toolkit/Clock.h"

class QLabel;
class QStatusBar;

namespace traffic {

class ElidedLabel;
class LinkList;
class LinkSupervisor;

class LinkStatusView : public QObject {
  Q_OBJECT
 public:
  static constexpr int RefreshMs = 1000;
  static constexpr int CoalesceMs = 50;
  // Fields shown at most; the links beyond share the last one ("+n more links").
  static constexpr std::size_t MaxFields = 4;
  static constexpr std::size_t MaxTipLines = 30;

  LinkStatusView(const LinkList& links, QStatusBar& bar, const toolkit::Clock& clock, QObject* parent = nullptr);

  void Refresh();

 private:
  void Resize(std::size_t count);
  void ShowMore(const std::vector<const LinkSupervisor*>& rest, toolkit::DateTime now);

  const LinkList& links_;
  QStatusBar& bar_;
  const toolkit::Clock& clock_;
  QTimer timer_;
  QTimer soon_;                       // a refresh after a change of status
  std::vector<ElidedLabel*> fields_;  // owned by the status bar, named "linkStatus"
  QLabel* more_ = nullptr;            // "linkStatusMore", while there are more links than fields
};

}  // namespace traffic
