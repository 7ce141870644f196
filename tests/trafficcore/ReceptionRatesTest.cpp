// Receptions per minute per entry point and repeater over the last hour, as the core
// counts them while it stores receptions.
#include <gtest/gtest.h>

#include <numeric>

#include "CoreRig.h"
#include "traffic/core/ReceptionRates.h"
#include "toolkit/DateTime.h"

using namespace traffic;

namespace {
const toolkit::DateTime TenOClock = toolkit::EncodeDateTime(2026, 12, 16, 10, 0, 0);

int Sum(const MinuteCounts& counts) { return std::accumulate(counts.begin(), counts.end(), 0); }

struct RatesRig : CoreRig {
  RatesRig() { Clock.Set(TenOClock); }
  const ReceptionRates& Rates() const { return Core.Rates(); }
  MinuteCounts Entry(uint8_t e) const { return Rates().EntryMinutes(e, Clock.Now()); }
  MinuteCounts Repeater(uint8_t r) const { return Rates().RepeaterMinutes(r, Clock.Now()); }
};
}  // namespace

TEST(ReceptionRates, MinuteBucketsPerEntryPointAndRepeaterTheDirectOnesApart) {
  RatesRig rig;
  rig.Advance(10);
  rig.Apply(1, 3, 'a');  // 10:00:10
  rig.Advance(49.5);
  rig.Apply(2, 3, 'b');  // 10:00:59.5: still the first minute
  rig.Advance(0.5);
  rig.Apply(1, 3, 'a');  // 10:01:00: the next one
  rig.Apply(1, 4);       // through entry 4, direct
  rig.Advance(120);      // 10:03:00

  const MinuteCounts hall = rig.Entry(0);
  EXPECT_EQ(hall[RateMinutes - 3], 2) << "10:00";
  EXPECT_EQ(hall[RateMinutes - 2], 1) << "10:01";
  EXPECT_EQ(hall[RateMinutes], 0) << "10:03, the minute now running";
  EXPECT_EQ(Sum(hall), 3);
  EXPECT_EQ(Sum(rig.Entry(1)), 1);
  EXPECT_EQ(rig.Repeater(0)[RateMinutes - 3], 1);
  EXPECT_EQ(rig.Repeater(0)[RateMinutes - 2], 1);
  EXPECT_EQ(Sum(rig.Repeater(1)), 1);
  EXPECT_EQ(rig.Repeater(DirectSlot)[RateMinutes - 2], 1);
  EXPECT_EQ(Sum(rig.Entry(2)), 0) << "an entry point never heard";
  EXPECT_EQ(Sum(rig.Rates().EntryMinutes(NoEntry, rig.Clock.Now())), 0);
}

// The receptions are held 30 minutes; their rates a whole hour, and no longer.
TEST(ReceptionRates, AnHourIsKeptAfterTheReceptionsExpiredAndNotAMinuteMore) {
  RatesRig rig;
  rig.Apply(1, 3, 'a');  // 10:00
  rig.Advance(59 * 60);  // 10:59
  rig.Core.ExpiryTick();
  EXPECT_EQ(rig.Model.ReadCount, 0u);
  EXPECT_EQ(rig.Entry(0)[1], 1);
  EXPECT_EQ(rig.Repeater(0)[1], 1);
  rig.Apply(1, 3, 'a');  // 10:59
  EXPECT_EQ(rig.Entry(0)[RateMinutes], 1) << "the minute now running";
  rig.Advance(60);  // 11:00: 10:00 is the oldest whole minute of the hour
  EXPECT_EQ(rig.Entry(0)[0], 1);
  EXPECT_EQ(Sum(rig.Entry(0)), 2);
  rig.Advance(60);  // 11:01: 10:00 has left the hour
  EXPECT_EQ(Sum(rig.Entry(0)), 1);
  EXPECT_EQ(rig.Entry(0)[RateMinutes - 2], 1) << "10:59";
  rig.Apply(1, 3, 'a');  // 11:01 takes the place 10:00 had: counted afresh
  EXPECT_EQ(rig.Entry(0)[RateMinutes], 1);
  EXPECT_EQ(Sum(rig.Entry(0)), 2);
}

TEST(ReceptionRates, TheClockSetBackForgetsTheMinutesAfterTheNewTime) {
  RatesRig rig;
  for (int minute = 0; minute < 5; ++minute) {  // 10:00 .. 10:04, one each
    rig.Apply(1, 3, 'a');
    rig.Advance(60);
  }
  rig.Clock.Set(TenOClock + 2.5 * 60 / toolkit::SecondsPerDay);  // back to 10:02:30
  EXPECT_EQ(Sum(rig.Entry(0)), 3) << "10:03 and 10:04 lie ahead of now";
  rig.Apply(1, 3, 'a');
  rig.Clock.Set(TenOClock + 5 * 60 / toolkit::SecondsPerDay);  // 10:05 again
  const MinuteCounts hall = rig.Entry(0);
  EXPECT_EQ(Sum(hall), 4) << "what came after 10:02 before the clock went back is gone";
  EXPECT_EQ(hall[RateMinutes - 3], 2) << "10:02 holds both of its receptions";
  EXPECT_EQ(hall[RateMinutes - 2], 0);

  // An hour back (summer time ends) leaves nothing of the hour ahead.
  rig.Clock.Set(TenOClock - 1.0 / 24);
  rig.Apply(1, 3, 'a');
  rig.Clock.Set(TenOClock + 5 * 60 / toolkit::SecondsPerDay);
  EXPECT_EQ(Sum(rig.Entry(0)), 0);
  rig.Clock.Set(TenOClock - 1.0 / 24);
  EXPECT_EQ(Sum(rig.Entry(0)), 1);
}

TEST(ReceptionRates, ClearAllForgetsEveryCount) {
  RatesRig rig;
  rig.Apply(1, 3, 'a');
  rig.Apply(2, 4);
  rig.Core.ClearAll();
  for (uint8_t i : {uint8_t{0}, uint8_t{1}}) {
    EXPECT_EQ(Sum(rig.Entry(i)), 0);
    EXPECT_EQ(Sum(rig.Repeater(i)), 0);
  }
  EXPECT_EQ(Sum(rig.Repeater(DirectSlot)), 0);
  rig.Apply(3, 9, 'z');  // entry index 0 again, for another entry point
  EXPECT_EQ(Sum(rig.Entry(0)), 1);
}

TEST(ReceptionRates, ARefusedReadingIsNotCounted) {
  RatesRig rig;
  rig.Core.EntryFilter = "Hall";
  rig.Apply(MakeReading(1, 3, 'a', 0x1234, "Lobby"));
  EXPECT_EQ(Sum(rig.Repeater(0)), 0);
  EXPECT_EQ(Sum(rig.Repeater(DirectSlot)), 0);
}
