#include "traffic/core/Replayer.h"

#include <limits>

namespace traffic {

namespace {
constexpr double MsPerDay = toolkit::SecondsPerDay * 1000.0;
}

Replayer::Replayer(CaptureReader& reader, ReplayClock& clock, ReplayTarget& target, int expiryPeriodMs, int logRateSec)
    : reader_(reader), clock_(clock), target_(target), expiryPeriodMs_(expiryPeriodMs) {
  expiry_.PeriodDays = expiryPeriodMs / MsPerDay;
  log_.PeriodDays = logRateSec > 0 ? logRateSec / toolkit::SecondsPerDay : 0;
}

void Replayer::SetExpiryPeriod(int milliseconds) {
  if (milliseconds == expiryPeriodMs_) return;  // the live timer is left running then too
  expiryPeriodMs_ = milliseconds;
  expiry_.PeriodDays = milliseconds / MsPerDay;
  expiry_.Anchor = position_;
  expiry_.Count = 1;
}

bool Replayer::Peek() {
  while (!pending_ && !ended_) {
    switch (reader_.Next()) {
      case CaptureReader::Step::Record: pending_ = true; break;
      case CaptureReader::Step::Malformed: target_.SkipRecord(reader_.LineNumber(), reader_.Problem()); break;
      case CaptureReader::Step::End: ended_ = true; break;
    }
  }
  return pending_;
}

toolkit::DateTime Replayer::NextRecordTime() { return Peek() ? reader_.Record().Time : position_; }

void Replayer::Start(toolkit::DateTime first) {
  started_ = true;
  position_ = first;
  expiry_.Anchor = log_.Anchor = first;
  expiry_.Count = log_.Count = 1;
}

// Backwards, the ticks move back with the clock: they keep their distance to it.
void Replayer::MoveTo(toolkit::DateTime t) {
  if (t < position_) {
    const double back = position_ - t;
    expiry_.Anchor -= back;
    log_.Anchor -= back;
  }
  RunTicksUntil(t);
  position_ = t;
  clock_.Follow(t);
}

// Due ticks in time order; an expiry tick goes before a log tick due at the same time.
void Replayer::RunTicksUntil(toolkit::DateTime t) {
  constexpr double Never = std::numeric_limits<double>::infinity();
  for (;;) {
    const toolkit::DateTime expiryDue = expiry_.On() ? expiry_.Due() : Never;
    const toolkit::DateTime logDue = log_.On() ? log_.Due() : Never;
    if (expiryDue > t && logDue > t) return;
    const bool expiryFirst = expiryDue <= logDue;
    position_ = expiryFirst ? expiryDue : logDue;
    clock_.Follow(position_);
    if (expiryFirst) {
      ++expiry_.Count;
      target_.ReplayExpiryTick();
    } else {
      ++log_.Count;
      target_.ReplayLogTick();
    }
  }
}

bool Replayer::PlayUntil(toolkit::DateTime until, std::size_t maxRecords) {
  std::size_t played = 0;
  while (Peek()) {
    const toolkit::DateTime t = reader_.Record().Time;
    if (!started_) Start(t);
    if (t > until) break;
    if (played == maxRecords) return true;
    // A clock set back: what is left of this stretch is played from the earlier time.
    if (t < position_) until -= position_ - t;
    MoveTo(t);
    pending_ = false;
    ++played;
    ++played_;
    target_.ReplayLine(reader_.Record());
  }
  if (started_ && !ended_ && until > position_) MoveTo(until);
  return !ended_;
}

bool Replayer::PlayRecords(std::size_t maxRecords) {
  return PlayUntil(std::numeric_limits<double>::infinity(), maxRecords);
}

}  // namespace traffic
