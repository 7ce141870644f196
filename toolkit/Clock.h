#pragma once
// Where the cores get "now": the programs pass the local clock, tests and replays drive
// a manual one.
#include "toolkit/DateTime.h"

namespace toolkit {

class Clock {
 public:
  virtual ~Clock() = default;
  virtual DateTime Now() const = 0;
};

class LocalClock : public Clock {
 public:
  DateTime Now() const override { return LocalNow(); }
};

class ManualClock : public Clock {
 public:
  explicit ManualClock(DateTime start = 45000.0) : now_(start) {}
  DateTime Now() const override { return now_; }
  void Set(DateTime t) { now_ = t; }
  void AdvanceSeconds(double s) { now_ += s / SecondsPerDay; }

 private:
  DateTime now_;
};

}  // namespace toolkit
