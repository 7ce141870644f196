#pragma once
// Receptions per minute of every entry point and every repeater over the last hour,
// counted as receptions are stored. The receptions themselves are held for 30 minutes
// only, so the hour is kept here in minute buckets: a fixed area, nothing allocated per
// reception.
#include <array>
#include <bitset>
#include <cstdint>

#include "toolkit/DateTime.h"
#include "traffic/core/TrafficModel.h"

namespace traffic {

constexpr int RateMinutes = 60;               // whole minutes kept
constexpr int RateBuckets = RateMinutes + 1;  // and the minute now running
// Receptions that came without a repeater are counted in a repeater slot of their own.
constexpr uint8_t DirectSlot = MaxRepeaters;

// Counts of one path, oldest minute first: the last RateMinutes whole minutes, then the
// minute now running (still filling) at index RateMinutes.
using MinuteCounts = std::array<int32_t, RateBuckets>;

class ReceptionRates {
 public:
  ReceptionRates();

  // A reception stored at time t through entry index e and repeater index r (NoEntry /
  // NoRepeater for none). A time before the newest one counted (the clock set back)
  // forgets the minutes after it, so that they are not counted twice.
  void Count(toolkit::DateTime t, uint8_t e, uint8_t r);
  // Clear All: nothing counted.
  void Clear();

  [[nodiscard]] MinuteCounts EntryMinutes(uint8_t e, toolkit::DateTime now) const;
  // r = DirectSlot gives the receptions without a repeater.
  [[nodiscard]] MinuteCounts RepeaterMinutes(uint8_t r, toolkit::DateTime now) const;

  // The minute a time falls in, counted from the date-time origin.
  [[nodiscard]] static int32_t MinuteOf(toolkit::DateTime t);

 private:
  struct Bucket {
    int32_t Minute;  // which minute the count belongs to; NoMinute when empty
    int32_t Count;
  };
  using Hour = std::array<Bucket, RateBuckets>;

  static void Add(Hour& hour, int32_t minute);
  static MinuteCounts Read(const Hour& hour, int32_t nowMinute);
  void ForgetAfter(int32_t minute);

  std::array<Hour, MaxEntries> entries_;
  std::array<Hour, MaxRepeaters + 1> repeaters_;  // and the direct slot
  std::bitset<MaxEntries> countedEntries_;        // hours counted into since the last Clear
  std::bitset<MaxRepeaters + 1> countedRepeaters_;
  int32_t newest_;
};

}  // namespace traffic
