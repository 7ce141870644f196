/*
 * Tracks one link's phase and line tally from the link's signals and, when the schedule is
 * enabled, opens it again on a single-shot timer. An Open resets the schedule and marks it Up. A
 * failure or loss emits the problem text, records the reason and plans a try. Stop and Dismiss are
 * the user's ways to end it.
 */
#include "traffic/links/LinkSupervisor.h"

#include <exception>

namespace traffic {

namespace {
constexpr int MsPerSecond = 1000;
}  // namespace

LinkSupervisor::LinkSupervisor(ReceiverLink& link, const toolkit::Clock& clock, int reconnectSec)
    : QObject(&link), link_(link), clock_(clock), schedule_(reconnectSec), tally_(clock.Now()) {
  status_.Since = clock_.Now();
  retry_.setSingleShot(true);
  connect(&retry_, &QTimer::timeout, this, &LinkSupervisor::Retry);
  connect(&link_, &ReceiverLink::stateChanged, this, &LinkSupervisor::OnState);
  connect(&link_, &ReceiverLink::failed, this, &LinkSupervisor::OnFailed);
  connect(&link_, &ReceiverLink::lost, this, &LinkSupervisor::OnLost);
}

void LinkSupervisor::CountLine(DecodeResult result) { tally_.Count(result, clock_.Now()); }

void LinkSupervisor::Enter(LinkPhase phase, const std::string& reason) {
  status_.Phase = phase;
  status_.Since = clock_.Now();
  status_.RetryAt = toolkit::NeverTime;
  // An empty reason keeps the last one, so a Connecting try still shows why the previous attempt
  // ended.
  if (!reason.empty()) status_.Reason = reason;
  emit changed();
}

void LinkSupervisor::OnState(LinkState state) {
  if (state == LinkState::Open) {
    schedule_.Reset();
    reconnecting_ = false;
    Enter(LinkPhase::Up);
    return;
  }
  // A loss was announced before its Closed; any other end is the user's.
  if (status_.Phase == LinkPhase::Lost || status_.Phase == LinkPhase::Closed) return;
  // A user's close during a wait also cancels the pending try.
  retry_.stop();
  reconnecting_ = false;
  Enter(LinkPhase::Closed);
}

void LinkSupervisor::OnFailed(const std::string& reason) {
  // A failure arriving after Stop has set Closed goes unreported.
  if (status_.Phase == LinkPhase::Closed) return;
  emit problem(ConnectFailureText(link_.StatusName(), reason));
  Enter(LinkPhase::Failed, reason);
  PlanRetry();
}

void LinkSupervisor::OnLost(const std::string& reason, bool byError) {
  const std::string text = LossText(link_.StatusName(), reason);
  emit problem(text);
  if (byError) emit linkError(text);
  Enter(LinkPhase::Lost, reason);
  PlanRetry();
}

void LinkSupervisor::PlanRetry() {
  // With reconnecting off, the link stays Failed or Lost with no timer running.
  if (!schedule_.Enabled()) return;
  const int seconds = schedule_.NextDelaySec();
  reconnecting_ = true;
  status_.RetryAt = clock_.Now() + seconds / toolkit::SecondsPerDay;
  retry_.start(seconds * MsPerSecond);
  emit changed();
}

// A link that fails at once (a serial device still missing) has said so through failed
// before raising.
void LinkSupervisor::Retry() {
  Enter(LinkPhase::Connecting);
  try {
    link_.Open();
  } catch (const std::exception&) {
    // If Open already emitted failed, the phase is Failed by now, so the failure is not reported
    // twice.
    if (status_.Phase == LinkPhase::Connecting) OnFailed("could not be opened");
  }
}

void LinkSupervisor::Stop() {
  retry_.stop();
  reconnecting_ = false;
  // Closed is set before Close, so the link's own stateChanged(Closed) finds it and returns early
  // in OnState.
  Enter(LinkPhase::Closed);
  link_.Close();
}

void LinkSupervisor::Dismiss() {
  // Only a Failed or Lost link with no try planned is set back to Closed.
  if (reconnecting_ || status_.Phase == LinkPhase::Up || status_.Phase == LinkPhase::Connecting) return;
  Enter(LinkPhase::Closed);
}

}  // namespace traffic
