#pragma once
// Keeps watch over one receiver link: where it stands (LinkStatus), what its lines came
// to (LinkTally), and, when reconnecting is on, tries a lost or refused link again on
// the ReconnectSchedule until it is up or the user closes it.
#include <QObject>
#include <QTimer>
#include <string>

#include "toolkit/Clock.h"
#include "traffic/core/Decoder.h"
#include "traffic/core/LinkStatus.h"
#include "traffic/core/LinkTally.h"
#include "traffic/core/ReconnectSchedule.h"
#include "traffic/links/ReceiverLink.h"

namespace traffic {

class LinkSupervisor : public QObject {
  Q_OBJECT
 public:
  // A child of link: it goes with it. reconnectSec 0: no tries after a failure.
  LinkSupervisor(ReceiverLink& link, const toolkit::Clock& clock, int reconnectSec);

  ReceiverLink& Link() const { return link_; }
  const LinkStatus& Status() const { return status_; }
  const LinkTally& Tally() const { return tally_; }
  // Failed or lost with a try planned or under way: the user may stop it.
  [[nodiscard]] bool Reconnecting() const { return reconnecting_; }

  void CountLine(DecodeResult result);
  // Connect > Close: no more tries; closes the link.
  void Stop();
  // The field of a failed or lost link without tries makes room for a new one.
  void Dismiss();

 signals:
  void changed();
  // A line for the log pane: a failed attempt or a loss, naming the link and the reason.
  void problem(const std::string& text);
  // A socket or port error of a link that was up: for the error box and error file.
  void linkError(const std::string& text);

 private:
  void OnState(LinkState state);
  void OnFailed(const std::string& reason);
  void OnLost(const std::string& reason, bool byError);
  void PlanRetry();
  void Retry();
  void Enter(LinkPhase phase, const std::string& reason = "");

  ReceiverLink& link_;
  const toolkit::Clock& clock_;
  ReconnectSchedule schedule_;
  QTimer retry_;
  LinkStatus status_;
  LinkTally tally_;
  bool reconnecting_ = false;
};

}  // namespace traffic
