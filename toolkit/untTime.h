#pragma once
// Date-times as days since 1899-12-30 (fraction = time of day, local clock),
// whole-second differences, formatting, and the injectable clock.
#include <cstdint>
#include <string>

using TDateTime = double;
constexpr TDateTime NeverTime = -10000.0;
constexpr double SecondsPerDay = 86400.0;

// Whole seconds from a to b, halves rounded up; 2147483647 beyond the 32-bit range.
int32_t SecondsDiff(TDateTime a, TDateTime b);

TDateTime EncodeDateTime(int year, int month, int day, int hour = 0, int minute = 0,
                         int second = 0, int msec = 0);
void DecodeDateTime(TDateTime t, int& year, int& month, int& day, int& hour, int& minute,
                    int& second, int& msec);
// Patterns: yyyy yy mm dd hh nn ss zzz; '/' and ':' as written (US settings); other
// characters literal.
std::string FormatDateTime(const std::string& pattern, TDateTime t);
// The local wall clock now.
TDateTime LocalNow();

// Where the core gets "now": the program passes the local clock, tests and replays
// drive a manual one.
class TClock {
 public:
  virtual ~TClock() = default;
  virtual TDateTime Now() const = 0;
};

class TLocalClock : public TClock {
 public:
  TDateTime Now() const override { return LocalNow(); }
};

class TManualClock : public TClock {
 public:
  explicit TManualClock(TDateTime start = 45000.0) : now_(start) {}
  TDateTime Now() const override { return now_; }
  void Set(TDateTime t) { now_ = t; }
  void AdvanceSeconds(double s) { now_ += s / SecondsPerDay; }

 private:
  TDateTime now_;
};
