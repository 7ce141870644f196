#pragma once
// Plays a capture through the same steps a live run takes: each record's line at its
// recorded time, and between records the expiry and log ticks that the live timers
// would have given, at their times. The ticks start with the first record (a live run
// starts its timers at start-up); times going backwards are played as they stand and
// the ticks keep their distance, as timers do when the wall clock is set back.
#include <cstddef>
#include <cstdint>

#include "toolkit/DateTime.h"
#include "traffic/core/CaptureReader.h"
#include "traffic/core/ReplayClock.h"

namespace traffic {

// What a replay drives. The clock stands at the step's time during each call.
class ReplayTarget {
 public:
  virtual ~ReplayTarget() = default;
  virtual void ReplayLine(const CaptureRecord& record) = 0;
  virtual void ReplayExpiryTick() = 0;
  virtual void ReplayLogTick() = 0;
  // A record that could not be read; the replay goes on with the next one.
  virtual void SkipRecord(int64_t lineNumber, const char* problem) = 0;
};

class Replayer {
 public:
  // logRateSec 0: no log ticks.
  Replayer(CaptureReader& reader, ReplayClock& clock, ReplayTarget& target, int expiryPeriodMs, int logRateSec);

  // As the live expiry timer given a new period: the next tick one period from now.
  void SetExpiryPeriod(int milliseconds);

  // Plays the records and ticks up to recorded time until, at most maxRecords records;
  // when all of them up to until are played the clock moves on to until (never past
  // the last record). Returns false once the capture is played to its end.
  bool PlayUntil(toolkit::DateTime until, std::size_t maxRecords);
  // Plays the next maxRecords records with their ticks, whatever their times.
  bool PlayRecords(std::size_t maxRecords);

  bool Started() const { return started_; }
  bool Ended() const { return ended_; }
  // The recorded time reached; meaningless before the first record.
  toolkit::DateTime Position() const { return position_; }
  // Time of the record that comes next (Position() once ended).
  toolkit::DateTime NextRecordTime();
  uint64_t RecordsPlayed() const { return played_; }

 private:
  // A periodic tick: due at Anchor + k * Period for k = Count.
  struct Ticker {
    double PeriodDays = 0;  // 0: off
    toolkit::DateTime Anchor = 0;
    int64_t Count = 1;
    toolkit::DateTime Due() const { return Anchor + static_cast<double>(Count) * PeriodDays; }
    bool On() const { return PeriodDays > 0; }
  };

  bool Peek();  // the next record is pending; false at the end
  void Start(toolkit::DateTime first);
  void MoveTo(toolkit::DateTime t);
  void RunTicksUntil(toolkit::DateTime t);

  CaptureReader& reader_;
  ReplayClock& clock_;
  ReplayTarget& target_;
  int expiryPeriodMs_;
  Ticker expiry_;
  Ticker log_;
  bool pending_ = false;
  bool started_ = false;
  bool ended_ = false;
  toolkit::DateTime position_ = 0;
  uint64_t played_ = 0;
};

}  // namespace traffic
