#pragma once
// "Now" of a program that can replay a capture: its own clock, or while a replay runs,
// the recorded time the replay has reached. Everything that asks the time (the core,
// the log pane, the log file, the history) then lives at the recorded times.
#include "toolkit/Clock.h"

namespace traffic {

class ReplayClock : public toolkit::Clock {
 public:
  explicit ReplayClock(const toolkit::Clock& own) : own_(own) {}

  toolkit::DateTime Now() const override { return following_ ? recorded_ : own_.Now(); }
  // From now on Now() is recorded, until Release.
  void Follow(toolkit::DateTime recorded) {
    recorded_ = recorded;
    following_ = true;
  }
  void Release() { following_ = false; }
  bool Following() const { return following_; }

 private:
  const toolkit::Clock& own_;
  toolkit::DateTime recorded_ = 0;
  bool following_ = false;
};

}  // namespace traffic
