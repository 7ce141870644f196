// The expiry timer tick (dropping receptions older than 30 minutes, ageing the running
// average) and the entry/repeater totals.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CoreRig.h"
#include "toolkit/DateTime.h"

using namespace traffic;

namespace {
using Lines = std::vector<std::string>;

TEST(Expiry, OlderThan1800SecondsIsDropped) {
  CoreRig rig;
  rig.Core.Silence().Rule.Factor = 0;  // its silence line is no concern here
  const uint16_t s = rig.Apply(1, 1, 'a');
  rig.Advance(5);
  rig.Apply(1, 1, 'a', 0x4444);
  rig.Advance(1795);  // the first is now 1800 s old, the second 1795 s
  rig.Core.ExpiryTick();
  EXPECT_EQ(rig.Model.ReadCount, 2u);
  rig.Advance(1);
  rig.View.Calls.clear();
  rig.Core.ExpiryTick();
  EXPECT_EQ(rig.Model.ReadCount, 1u);
  EXPECT_EQ(rig.Model.ReadTail, 1u);
  EXPECT_EQ(rig.View.Calls, Lines{"ShowSensor 0 0 0"});
  EXPECT_EQ(rig.Stats(s).Count, 1);
  EXPECT_EQ(rig.View.CountCaption, 1u);
  EXPECT_TRUE(rig.View.Log.empty());
}

TEST(Expiry, LastReceptionLeavesEmptyRing) {
  CoreRig rig;
  rig.Apply(1, 1, 'a');
  rig.Advance(5);
  rig.Apply(1);
  rig.Advance(1801);
  rig.Core.ExpiryTick();
  EXPECT_EQ(rig.View.Log, Lines{"Equal: True Wrap: False"});
  EXPECT_EQ(rig.Model.ReadCount, 0u);
  EXPECT_EQ(rig.Model.ReadHead, 0u);
  EXPECT_EQ(rig.Model.ReadTail, 0u);
  const SensorRecord& s = rig.Model.Sensors[0];
  EXPECT_EQ(s.Stats.Count, 0);
  EXPECT_EQ(s.FirstRead, -1);
  EXPECT_EQ(s.LastRead, -1);
  EXPECT_EQ(rig.Model.Entries[0].LastRead, -1);
  EXPECT_EQ(rig.Model.Repeaters[0].FirstRead, -1);
  EXPECT_EQ(rig.View.LastShow[0].Age, -1);
  // The next reading starts the ring again at slot 0.
  rig.Apply(1);
  EXPECT_EQ(rig.Model.ReadHead, 0u);
  EXPECT_EQ(rig.Model.Sensors[0].FirstRead, 0);
}

TEST(Expiry, TailWrapsFromLastSlot) {
  CoreRig rig;
  FillRing(rig, MaxSensors);
  rig.Advance(1000);
  rig.Apply(1000 + 7);  // overwrites slot 0: head 0, tail 1
  rig.Advance(801);     // the filled ones are 1801 s old, the newest 801 s
  rig.View.RecordCalls = false;
  rig.Core.ExpiryTick();
  EXPECT_EQ(rig.View.Log, Lines{"Equal: False Wrap: True"});
  EXPECT_EQ(rig.Model.ReadCount, 1u);
  EXPECT_EQ(rig.Model.ReadTail, 0u);
  EXPECT_EQ(rig.Model.ReadHead, 0u);
  EXPECT_EQ(rig.Stats(7).Count, 1);
  EXPECT_EQ(rig.Stats(8).Count, 0);
  // Every sensor that lost receptions was shown; the silent ones are skipped by the ageing.
  EXPECT_EQ(rig.View.Ages.size(), 1u);
  EXPECT_EQ(rig.View.Ages[0].Sensor, 7);
}

TEST(Ageing, SilentSensorsRunAverage) {
  struct Case {
    const char* name;
    std::vector<double> gaps;  // between the sensor's receptions
    int32_t points2Average;
    double silence;
    float runAvg;
    bool changed;
  };
  const Case cases[] = {
      {"heard once, 40 s ago", {}, 8, 40, 40.0f, true},
      {"mean gap 60, age 100", {60}, 8, 100, 65.0f, true},
      {"mean gap 60, age 50: left as it was", {60}, 8, 50, 60.0f, false},
      {"mean gap 60, age 60: not beyond the mean", {60}, 8, 60, 60.0f, false},
      {"weight 1 follows the age", {60}, 1, 100, 100.0f, true},
      {"weight 0 acts as 1", {60}, 0, 100, 100.0f, true},
      {"negative weight acts as 1", {60}, -5, 100, 100.0f, true},
  };
  for (const Case& c : cases) {
    CoreRig rig;
    rig.Core.Points2Average = c.points2Average;
    const uint16_t s = rig.Apply(3);
    for (double gap : c.gaps) {
      rig.Advance(gap);
      rig.Apply(3, 255, '\0', static_cast<uint16_t>(gap));
    }
    rig.Advance(c.silence);
    rig.Core.ExpiryTick();
    EXPECT_FLOAT_EQ(rig.Stats(s).RunningAverage, c.runAvg) << c.name;
    ASSERT_EQ(rig.View.Ages.size(), 1u) << c.name;
    EXPECT_EQ(rig.View.Ages[0].Age, static_cast<int32_t>(c.silence)) << c.name;
    EXPECT_EQ(rig.View.Ages[0].RunAvgChanged, c.changed) << c.name;
    EXPECT_EQ(rig.View.AgeingPasses, 1) << c.name;
    EXPECT_FALSE(rig.View.InAgeing) << c.name;
  }
}

TEST(Ageing, NextReceptionResetsRunAverageToMeanGap) {
  CoreRig rig;
  const uint16_t s = rig.Apply(3);
  rig.Advance(60);
  rig.Apply(3, 255, '\0', 1);
  rig.Advance(100);
  rig.Core.ExpiryTick();
  EXPECT_FLOAT_EQ(rig.Stats(s).RunningAverage, 65.0f);
  rig.Advance(20);
  rig.Apply(3, 255, '\0', 2);  // gaps 60 and 120
  EXPECT_FLOAT_EQ(rig.Stats(s).RunningAverage, 90.0f);
}

TEST(Totals, FiveAndTenMinuteWindows) {
  CoreRig rig;
  rig.Apply(1, 4, 'b');  // will be 301 s old
  rig.Advance(1);
  rig.Apply(2, 4, 'b');  // 300 s old
  rig.Advance(200);
  rig.Apply(1, 4, '\0');  // 100 s old, no repeater
  rig.Advance(100);
  const NodeTotals entry = rig.Core.EntryTotals(0);
  EXPECT_EQ(entry.Last5Count, 2);
  EXPECT_EQ(entry.Last10Count, 3);
  EXPECT_EQ(entry.TotalCount, 3);
  EXPECT_EQ(entry.LastTime, rig.Model.Reads[2].Time);
  const NodeTotals repeater = rig.Core.RepeaterTotals(0);
  EXPECT_EQ(repeater.Last5Count, 1);
  EXPECT_EQ(repeater.Last10Count, 2);
  EXPECT_EQ(repeater.TotalCount, 2);
  EXPECT_EQ(repeater.LastTime, rig.Model.Reads[1].Time);
  rig.Advance(300);  // ages now 601, 600 and 400 s: the newest is past 5 minutes
  EXPECT_EQ(rig.Core.EntryTotals(0).Last5Count, 0);
  EXPECT_EQ(rig.Core.EntryTotals(0).Last10Count, 2);
}

// The windows hold readings at most 300 and 600 s old, to the millisecond: one 300.4 s
// old is out. Readings at each edge, oldest first; both the kept and the walked figures.
TEST(Totals, WindowEdgesAreInclusiveToTheMillisecond) {
  struct Case {
    int edge;
    int last5, last10;
  } cases[] = {{300, 2, 5}, {600, 0, 2}};
  for (const Case& c : cases) {
    CoreRig rig;
    const toolkit::DateTime now = 45000.0 + 1234.567 / toolkit::SecondsPerDay;
    for (double over : {1.0, 0.6, 0.4, 0.0, -0.6}) {
      rig.Clock.Set(now - (c.edge + over) / toolkit::SecondsPerDay);
      rig.Apply(7, 4, 'b');
    }
    rig.Clock.Set(now);
    for (const NodeTotals& t : {rig.Core.EntryTotals(0), EntryTotalsByWalk(rig.Model, 0, now),
                                rig.Core.RepeaterTotals(0), RepeaterTotalsByWalk(rig.Model, 0, now)}) {
      EXPECT_EQ(t.Last5Count, c.last5) << "edge " << c.edge;
      EXPECT_EQ(t.Last10Count, c.last10) << "edge " << c.edge;
    }
  }
}

TEST(Totals, TotalCountSurvivesExpiry) {
  CoreRig rig;
  rig.Apply(1, 4, 'b');
  rig.Advance(10);
  rig.Apply(2, 4, 'b');
  rig.Advance(1811);
  rig.Core.ExpiryTick();
  EXPECT_EQ(rig.Model.ReadCount, 0u);
  const NodeTotals entry = rig.Core.EntryTotals(0);
  EXPECT_EQ(entry.LastTime, toolkit::NeverTime);
  EXPECT_EQ(entry.Last5Count, 0);
  EXPECT_EQ(entry.Last10Count, 0);
  EXPECT_EQ(entry.TotalCount, 2);
  EXPECT_EQ(rig.Core.RepeaterTotals(0).TotalCount, 2);
  // The last expiry showed the entry point without readings.
  EXPECT_EQ(rig.View.LastShow[1].EntryTotals.LastTime, toolkit::NeverTime);
  EXPECT_EQ(rig.View.LastShow[1].EntryTotals.TotalCount, 2);
}
}  // namespace
