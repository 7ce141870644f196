/*
 * Counts receptions into rings of minute buckets: each path keeps RateBuckets buckets, the slot is
 * the minute modulo RateBuckets, and each bucket is tagged with the minute it holds so that a
 * stale bucket is spotted and restarted when its slot comes round again. Count turns a time into a
 * minute and undoes later minutes when time steps back. It then adds to the entry's hour and to
 * the repeater's or direct slot's hour. Read lays one hour out oldest first, relative to the
 * current minute. Bitsets record which hours were touched, so Clear refills only those.
 */
#include "traffic/core/ReceptionRates.h"

#include <cmath>
#include <limits>

namespace traffic {

namespace {
constexpr int32_t NoMinute = std::numeric_limits<int32_t>::min();
constexpr double MinutesPerDay = 1440.0;
}  // namespace

// Buckets have no default values, so every bit is set first: this makes the first Clear fill every
// hour with empty buckets.
ReceptionRates::ReceptionRates() {
  countedEntries_.set();
  countedRepeaters_.set();
  Clear();
}

// Example: t = 0.5 days gives 0.5 × 1440 = 720, so minute 720.
int32_t ReceptionRates::MinuteOf(toolkit::DateTime t) {
  // A hair above the exact value so that 10:00:00 stored as 9:59:59.99999 stays in 10:00.
  return static_cast<int32_t>(std::floor(t * MinutesPerDay + 1e-7));
}

void ReceptionRates::Clear() {
  // Only the hours counted into: a Clear All of a small site stays cheap.
  for (std::size_t e = 0; e < entries_.size(); ++e)
    if (countedEntries_[e]) entries_[e].fill({NoMinute, 0});
  for (std::size_t r = 0; r < repeaters_.size(); ++r)
    if (countedRepeaters_[r]) repeaters_[r].fill({NoMinute, 0});
  countedEntries_.reset();
  countedRepeaters_.reset();
  newest_ = NoMinute;
}

void ReceptionRates::Count(toolkit::DateTime t, uint8_t e, uint8_t r) {
  const int32_t minute = MinuteOf(t);
  // Example: newest minute 1000 and a reception at minute 990 empty the buckets for 991 to 1000
  // before counting.
  if (minute < newest_) ForgetAfter(minute);
  newest_ = minute;
  // An index of MaxEntries or more, such as NoEntry, adds no entry count; an out-of-range repeater
  // still counts, in the direct slot.
  if (e < MaxEntries) {
    Add(entries_[e], minute);
    countedEntries_.set(e);
  }
  const uint8_t slot = r < MaxRepeaters ? r : DirectSlot;
  Add(repeaters_[slot], minute);
  countedRepeaters_.set(slot);
}

void ReceptionRates::Add(Hour& hour, int32_t minute) {
  // The double modulo keeps the slot in 0..60 for negative minutes too: -1 % 61 is -1, +61 gives
  // 60, and 60 % 61 is 60.
  Bucket& bucket = hour[static_cast<std::size_t>(((minute % RateBuckets) + RateBuckets) % RateBuckets)];
  // The slot last held a different minute, for example one 61 minutes earlier, so its count starts
  // over.
  if (bucket.Minute != minute) bucket = {minute, 0};
  ++bucket.Count;
}

void ReceptionRates::ForgetAfter(int32_t minute) {
  auto forget = [minute](Hour& hour) {
    for (Bucket& bucket : hour)
      if (bucket.Minute > minute) bucket = {NoMinute, 0};
  };
  for (Hour& hour : entries_) forget(hour);
  for (Hour& hour : repeaters_) forget(hour);
}

MinuteCounts ReceptionRates::Read(const Hour& hour, int32_t nowMinute) {
  MinuteCounts counts{};
  for (const Bucket& bucket : hour) {
    if (bucket.Minute == NoMinute) continue;
    const int64_t age = static_cast<int64_t>(nowMinute) - bucket.Minute;
    // Example: nowMinute 100 puts minute 100 at index 60 and minute 40 at index 0. Minute 39 (age
    // 61) and future minutes (negative age) are left out.
    if (age < 0 || age > RateMinutes) continue;
    counts[static_cast<std::size_t>(RateMinutes - age)] = bucket.Count;
  }
  return counts;
}

MinuteCounts ReceptionRates::EntryMinutes(uint8_t e, toolkit::DateTime now) const {
  if (e >= MaxEntries) return {};
  return Read(entries_[e], MinuteOf(now));
}

MinuteCounts ReceptionRates::RepeaterMinutes(uint8_t r, toolkit::DateTime now) const {
  // Here r == DirectSlot is allowed and reads the direct slot's hour.
  if (r > DirectSlot) return {};
  return Read(repeaters_[r], MinuteOf(now));
}

}  // namespace traffic
