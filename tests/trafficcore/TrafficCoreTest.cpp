// Applying readings: records and nodes added, statistics, duplicates, gaps, the ring,
// the failure messages and the entry filter.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CoreRig.h"
#include "toolkit/DateTime.h"
#include "traffic/core/SensorKinds.h"

using namespace traffic;

namespace {
using Calls = std::vector<std::string>;

// A new sensor's first reading creates its display pieces in this order: the entry node, the
// repeater node, the sensor row, and the sensor's child nodes under both. Only after all of them
// comes a single ShowSensor for sensor 0, entry 0 and repeater 0.
TEST(Apply, FirstReadingAddsRecordsNodesAndShowsOnce) {
  CoreRig rig;
  const uint16_t s = rig.Apply(MakeReading(0x10345678, 3, 'c', 0x4430, "Lobby", "Tank 1"));
  ASSERT_EQ(s, 0);
  EXPECT_EQ(rig.View.Calls, (Calls{"AddEntryNode 0", "AddRepeaterNode 0", "AddSensorRow 0", "AddSensorEntryNode 0 0",
                                   "AddSensorRepeaterNode 0 0", "ShowSensor 0 0 0"}));
  EXPECT_EQ(rig.View.CountCaption, 1u);
  EXPECT_STREQ(rig.Model.Entries[0].Name, "Lobby");
  EXPECT_EQ(DisplayName(rig.Model.Sensors[0]), "Tank 1");
  EXPECT_EQ(rig.Model.Sensors[0].Kind, 2);
  EXPECT_EQ(rig.Model.Sensors[0].Mark, 1);

  // A single reception has no gap yet, so MinGap keeps its 65535 "no gap" value while MaxGap and
  // both averages stay zero.
  const SensorStats& st = rig.Stats(s);
  EXPECT_EQ(st.Count, 1);
  EXPECT_EQ(st.Duplicates, 0);
  EXPECT_EQ(st.MaxGap, 0);
  EXPECT_EQ(st.MinGap, 65535);
  EXPECT_EQ(st.AverageGap, 0.0f);
  EXPECT_EQ(st.RunningAverage, 0.0f);
  // Shows keeps what each ShowSensor call received. The entry and repeater blocks already count
  // this reception, and the repeater's last time is the rig clock's current time.
  const SensorShow& show = rig.View.Shows.back();
  EXPECT_EQ(show.RepeaterStats.Count, 1);
  EXPECT_EQ(show.EntryStats.Count, 1);
  EXPECT_EQ(show.EntryTotals.TotalCount, 1);
  EXPECT_EQ(show.EntryTotals.Last5Count, 1);
  EXPECT_EQ(show.RepeaterTotals.LastTime, rig.Clock.Now());
  EXPECT_EQ(show.Age, 0);

  // The next reading adds nothing and shows the sensor again.
  rig.View.Calls.clear();
  // The sensor, entry and repeater are all known now, so 10 s later the reading creates no
  // records. The only view call is ShowSensor, and the count caption reaches 2.
  rig.Advance(10);
  rig.Apply(MakeReading(0x10345678, 3, 'c'));
  EXPECT_EQ(rig.View.Calls, (Calls{"ShowSensor 0 0 0"}));
  EXPECT_EQ(rig.View.CountCaption, 2u);
}

// A 40-character name is cut to 33 characters, for both the sensor and the entry point.
TEST(Apply, NamesAreCutAndKindKept) {
  CoreRig rig;
  const std::string longName(40, 'N');
  rig.Apply(MakeReading(5, 1, '\0', 1, longName, longName));
  EXPECT_EQ(DisplayName(rig.Model.Sensors[0]), std::string(33, 'N'));
  EXPECT_EQ(rig.Model.Sensors[0].Kind, 2);
  EXPECT_EQ(std::string(rig.Model.Entries[0].Name), std::string(33, 'N'));
  // A reading without names keeps the earlier ones; a later kind does not change the sensor.
  Reading other = MakeReading(5, 1);
  // A later reading carrying kind 9 leaves the kind stored when the sensor was added (2)
  // unchanged.
  other.Kind = 9;
  rig.Apply(other);
  EXPECT_EQ(rig.Model.Sensors[0].Kind, 2);
  EXPECT_EQ(DisplayName(rig.Model.Sensors[0]), std::string(33, 'N'));
}

// One duplicate scenario: whether the CRC must also match, the seconds between the two readings,
// the second reading's CRC, and the expected Duplicates and MinGap.
struct DupCase {
  const char* name;
  bool crcCheck;
  double seconds;
  uint16_t secondCrc;
  int dups;
  uint16_t minGap;
};

// DuplicateTimeSec is 5, so readings 3 s and 5 s apart with the same CRC count as duplicates.
// MinGap stays 65535 in those cases, so a duplicate's gap does not enter the gap statistics. At 6
// s the reading is an ordinary gap of 6. With the CRC check on, a different CRC inside the window
// is not a duplicate; with it off, the window alone decides. Count is 2 in every case.
TEST(Statistics, Duplicates) {
  const DupCase cases[] = {
      {"same packet 3 s apart", true, 3, 0x1234, 1, 65535},
      {"same packet 5 s apart", true, 5, 0x1234, 1, 65535},
      {"same packet 6 s apart", true, 6, 0x1234, 0, 6},
      {"other packet 2 s apart, CRC check on", true, 2, 0x9999, 0, 2},
      {"other packet 2 s apart, CRC check off", false, 2, 0x9999, 1, 65535},
  };
  // Each case uses a fresh rig, so counters from the previous case do not carry over.
  for (const DupCase& c : cases) {
    CoreRig rig;
    rig.Core.DuplicateTimeSec = 5;
    rig.Core.DuplicateCRCCheck = c.crcCheck;
    const uint16_t s = rig.Apply(7, 255, '\0', 0x1234);
    rig.Advance(c.seconds);
    rig.Apply(7, 255, '\0', c.secondCrc);
    EXPECT_EQ(rig.Stats(s).Count, 2) << c.name;
    EXPECT_EQ(rig.Stats(s).Duplicates, c.dups) << c.name;
    EXPECT_EQ(rig.Stats(s).MinGap, c.minGap) << c.name;
  }
}

// The duplicate test of a repeater or entry block looks at the reception before in that
// chain, which may be another sensor's.
TEST(Statistics, LinkDuplicatesFollowTheirOwnChain) {
  CoreRig rig;
  rig.Core.DuplicateTimeSec = 5;
  rig.Apply(1, 4, 'a', 0x1111);
  rig.Advance(2);
  // Sensor 2 gets index 1, and its own chain holds only this reception, so it has no duplicate.
  // The reception before it in the repeater and entry chains is sensor 1's, with the same CRC 2 s
  // earlier, so each of those blocks counts one duplicate.
  rig.Apply(2, 4, 'a', 0x1111);  // same CRC as sensor 1's reception 2 s earlier
  const SensorShow& show = rig.View.Shows.back();
  EXPECT_EQ(show.Sensor, 1);
  EXPECT_EQ(rig.Stats(1).Duplicates, 0);
  EXPECT_EQ(show.RepeaterStats.Duplicates, 1);
  EXPECT_EQ(show.EntryStats.Duplicates, 1);
  EXPECT_EQ(show.RepeaterTotals.TotalCount, 2);
}

// Gaps of 10, 20 and 30 give MinGap 10, MaxGap 30, and both averages (10+20+30)/3 = 20.
TEST(Statistics, GapsMinMaxMeanAndRing) {
  CoreRig rig;
  uint16_t s = rig.Apply(9);
  for (int gap : {10, 20, 30}) {
    rig.Advance(gap);
    rig.Apply(9, 255, '\0', static_cast<uint16_t>(gap));
  }
  EXPECT_EQ(rig.Stats(s).MinGap, 10);
  EXPECT_EQ(rig.Stats(s).MaxGap, 30);
  EXPECT_FLOAT_EQ(rig.Stats(s).AverageGap, 20.0f);
  EXPECT_FLOAT_EQ(rig.Stats(s).RunningAverage, 20.0f);
  // 12 gaps in all: 10, 20, 30, then 40..120; the mean covers the last 8 (50..120).
  for (int gap = 40; gap <= 120; gap += 10) {
    rig.Advance(gap);
    rig.Apply(9, 255, '\0', static_cast<uint16_t>(gap));
  }
  // Sum of the last 8 gaps: 50+60+...+120 = 680, and 680/8 = 85. MinGap and MaxGap still cover
  // every gap, so MinGap stays 10 even though that gap has left the mean.
  EXPECT_FLOAT_EQ(rig.Stats(s).AverageGap, 85.0f);
  EXPECT_EQ(rig.Stats(s).MaxGap, 120);
  EXPECT_EQ(rig.Stats(s).MinGap, 10);
}

// A 70000 s gap does not fit in 16 bits and is stored as MaxGap 65535.
TEST(Statistics, LongGapIsCappedAndClockSetBackGivesZero) {
  CoreRig rig;
  uint16_t s = rig.Apply(9);
  rig.Advance(70000);
  rig.Apply(9, 255, '\0', 1);
  EXPECT_EQ(rig.Stats(s).MaxGap, 65535);
  rig.Advance(-100);  // a clock set back must not wrap into a huge gap
  rig.Apply(9, 255, '\0', 2);
  // The negative gap is recorded as 0, which becomes the new MinGap without disturbing MaxGap.
  EXPECT_EQ(rig.Stats(s).MinGap, 0);
  EXPECT_EQ(rig.Stats(s).MaxGap, 65535);
}

TEST(Statistics, ResetAndMeanGap) {
  // Every field starts nonzero, so the reset shows in each one.
  SensorStats st{1.0, 5, 2, 3.0f, 4.0f, 9, 1};
  ResetStats(st);
  EXPECT_EQ(st.LastTime, toolkit::NeverTime);
  // ResetStats sets LastTime to NeverTime, zeroes Count, Duplicates and MaxGap, and returns MinGap
  // to 65535.
  EXPECT_EQ(st.Count + st.Duplicates + st.MaxGap, 0);
  EXPECT_EQ(st.MinGap, 65535);
  const uint16_t gaps[3] = {1, 2, 6};
  // A count of zero or below returns 0 instead of dividing. Three gaps give (1+2+6)/3 = 3.
  EXPECT_EQ(MeanGap(gaps, 0), 0.0f);
  EXPECT_EQ(MeanGap(gaps, -1), 0.0f);
  EXPECT_FLOAT_EQ(MeanGap(gaps, 3), 3.0f);
}

// The '\0' letter means no repeater. The second reception is shown with repeater 255 and has no
// links in any repeater chain. Repeater 'a' and the sensor's slot for it still hold only the first
// reception.
TEST(Apply, ReadingWithoutRepeaterCountsInNoRepeater) {
  CoreRig rig;
  rig.Apply(1, 2, 'a');
  rig.Advance(5);
  const uint16_t s = rig.Apply(1, 2, '\0');
  EXPECT_EQ(rig.Stats(s).Count, 2);
  EXPECT_EQ(rig.Model.Sensors[s].RepeaterStats[0].Count, 1);
  const int32_t newest = rig.Model.Sensors[s].LastRead;
  EXPECT_EQ(rig.Model.Reads[newest].Repeater, 255);
  EXPECT_EQ(rig.Model.Reads[newest].NextInRepeater, -1);
  EXPECT_EQ(rig.Model.Reads[newest].PrevInRepeater, -1);
  EXPECT_EQ(rig.Model.Repeaters[0].LastRead, rig.Model.Repeaters[0].FirstRead);
  EXPECT_EQ(rig.View.Shows.back().Repeater, 255);
}

TEST(Apply, FullEntryTableRefusesAndKeepsEverything) {
  CoreRig rig;
  // Distinct entry ids and serials fill all MaxEntries entry records, and each reading also adds a
  // sensor.
  for (int i = 0; i < MaxEntries; ++i) rig.Apply(i, static_cast<uint8_t>(i));
  const uint32_t reads = rig.Model.ReadCount;
  rig.View.Calls.clear();
  // A new entry id on a full table returns 65535 and logs one message. It makes no view calls and
  // adds no sensor or reception.
  EXPECT_EQ(rig.Apply(500, 200), 65535);
  EXPECT_EQ(rig.View.Log, (Calls{"Unable to add entry"}));
  EXPECT_TRUE(rig.View.Calls.empty());
  EXPECT_EQ(rig.Model.EntryCount, MaxEntries);
  EXPECT_EQ(rig.Model.SensorCount, MaxEntries);
  EXPECT_EQ(rig.Model.ReadCount, reads);
}

TEST(Apply, FullRepeaterTableTakesBackTheNewEntry) {
  CoreRig rig;
  // Only 32 letters exist, so the 64 records are filled through the model directly.
  for (int i = 0; i < MaxRepeaters; ++i) ASSERT_TRUE(rig.Model.AddRepeater(static_cast<char>(0x80 + i)));
  rig.Apply(1, 1, '\0');
  // Entry 9 is new and added first, then the repeater fails, so entry 9 is taken back. EntryCount
  // stays at the one entry from the previous reading, and sensor 2 and its reception are not kept.
  EXPECT_EQ(rig.Apply(2, 9, 'q'), 65535);
  EXPECT_EQ(rig.View.Log, (Calls{"Unable to add repeater"}));
  EXPECT_EQ(rig.Model.EntryCount, 1);
  EXPECT_EQ(rig.Model.RepeaterCount, MaxRepeaters);
  EXPECT_EQ(rig.Model.SensorCount, 1);
  EXPECT_EQ(rig.Model.ReadCount, 1u);
}

TEST(Apply, FullSensorTableTakesBackNewEntryAndRepeater) {
  CoreRig rig;
  // Turning off call recording keeps the MaxSensors fill readings out of Calls.
  rig.View.RecordCalls = false;
  for (int i = 0; i < MaxSensors; ++i) rig.Apply(100 + i);
  rig.View.RecordCalls = true;
  EXPECT_EQ(rig.View.ExpiryPeriod, 3000);
  // These fill readings have no entry point or repeater. Counts of 0 after this failed reading
  // therefore show that both the new entry 7 and the new repeater 'z' were taken back.
  EXPECT_EQ(rig.Apply(MaxSensors + 100, 7, 'z'), 65535);  // the 2001st
  EXPECT_EQ(rig.View.Log, (Calls{"Unable to add sensor"}));
  EXPECT_TRUE(rig.View.Calls.empty());
  EXPECT_EQ(rig.Model.EntryCount, 0);
  EXPECT_EQ(rig.Model.RepeaterCount, 0);
  EXPECT_EQ(rig.Model.SensorCount, MaxSensors);
  EXPECT_EQ(rig.Model.ReadCount, static_cast<uint32_t>(MaxSensors));
  // Known sensors still go through, the new entry point included.
  EXPECT_EQ(rig.Apply(100, 7, 'z'), 0);
  EXPECT_EQ(rig.Model.EntryCount, 1);
}

// ExpiryPeriod is 1000 for up to 100 sensors and 3000 from the 101st. ClearAll sets it back to
// 1000.
TEST(Apply, ExpiryPeriodRisesAboveHundredSensors) {
  CoreRig rig;
  for (int i = 0; i < 100; ++i) rig.Apply(i);
  EXPECT_EQ(rig.View.ExpiryPeriod, 1000);
  rig.Apply(100);
  EXPECT_EQ(rig.View.ExpiryPeriod, 3000);
  rig.Core.ClearAll();
  EXPECT_EQ(rig.View.ExpiryPeriod, 1000);
}

TEST(Apply, SlotOverflowKeepsTheReception) {
  CoreRig rig;
  // The five entry ids are all new to sensor 77.
  for (int e = 0; e < 5; ++e) rig.Apply(77, static_cast<uint8_t>(e));
  // These 17 readings carry letters and no entry point.
  for (int r = 0; r < 17; ++r) rig.Apply(77, 255, RepeaterLetters[r]);
  // A sensor holds 4 entry slots and 16 repeater slots. The fifth entry and the seventeenth
  // repeater each log one message.
  EXPECT_EQ(rig.View.Log, (Calls{"Sensor: 77 out of Entry space", "Sensor: 77 out of Repeat space"}));
  const SensorRecord& s = rig.Model.Sensors[0];
  EXPECT_EQ(s.EntryCount, 4);
  EXPECT_EQ(s.RepeaterCount, 16);
  // Every reading still counts toward the sensor: 5 + 17 = 22.
  EXPECT_EQ(s.Stats.Count, 22);
  EXPECT_EQ(rig.Model.EntryCount, 5);
  // The fifth entry point holds its reception but counts none of this sensor's slots.
  EXPECT_EQ(rig.Core.EntryTotals(4).TotalCount, 0);
  EXPECT_EQ(rig.Core.EntryTotals(4).Last5Count, 1);
}

TEST(Apply, EntryFilterAndEntryNames) {
  CoreRig rig;
  // The filter compares case-sensitively, so "lobby" is dropped before any record is made.
  rig.Core.EntryFilter = "Lobby";
  rig.Apply(MakeReading(1, 1, '\0', 1, "lobby"));
  EXPECT_EQ(rig.Model.SensorCount, 0);
  EXPECT_EQ(rig.Model.EntryCount, 0);
  rig.Apply(MakeReading(1, 1, '\0', 1, "Lobby"));
  EXPECT_EQ(rig.Model.SensorCount, 1);

  rig.Core.EntryFilter.clear();
  // ByEntryEnabled is still 0 here and becomes positive once more names are listed. EntryNames
  // sorts the names and lists "Hall" only once.
  EXPECT_EQ(rig.View.ByEntryEnabled, 0);
  rig.Apply(MakeReading(1, 2, '\0', 1, "Hall"));
  rig.Apply(MakeReading(1, 2, '\0', 1, "Hall"));
  rig.Apply(MakeReading(1, 3, '\0', 1, "Attic"));
  EXPECT_GT(rig.View.ByEntryEnabled, 0);
  EXPECT_EQ(rig.Core.EntryNames(), (Calls{"Attic", "Hall", "Lobby"}));
  // A name without an entry point is not listed.
  rig.Apply(MakeReading(1, 255, '\0', 1, "Nowhere"));
  EXPECT_EQ(rig.Core.EntryNames().size(), 3u);
}

// The By Entry choices are the entry points' latest names and the links' descriptions:
// names that come and go leave nothing behind, and Clear All starts the list afresh.
TEST(Apply, EntryNamesHoldOnlyTheEntryPointsNamesAndTheLinks) {
  CoreRig rig;
  // Entry ids cycle 1, 2, 3 with a new name each time. The last three names are the latest for
  // entry 2 (997), entry 3 (998) and entry 1 (999).
  for (int i = 0; i < 1000; ++i) {
    rig.Apply(MakeReading(1, static_cast<uint8_t>(1 + i % 3), '\0', 1, "Noise " + std::to_string(i)));
  }
  EXPECT_EQ(rig.Core.EntryNames(), (Calls{"Noise 997", "Noise 998", "Noise 999"}));
  const std::vector<std::string> links = {"Serial: 1", "Noise 999", "TCP/IP: a|1"};
  // Link descriptions are merged into the sorted list, and "Noise 999", which appears in both, is
  // listed once.
  EXPECT_EQ(rig.Core.EntryNames(links), (Calls{"Noise 997", "Noise 998", "Noise 999", "Serial: 1", "TCP/IP: a|1"}));
  EXPECT_EQ(rig.View.ByEntryEnabled, 1);

  rig.Core.ClearAll();
  EXPECT_TRUE(rig.Core.EntryNames().empty());
  // After ClearAll no entry name remains, and only the links are listed.
  EXPECT_EQ(rig.Core.EntryNames(links), (Calls{"Noise 999", "Serial: 1", "TCP/IP: a|1"}));
  rig.Apply(MakeReading(1, 9, '\0', 1, "Yard"));
  EXPECT_EQ(rig.Core.EntryNames(), (Calls{"Yard"}));  // the reused record does not keep its old name
}

// Names are not covered by the check value: their control characters are stored as '?'
// in the records and the choices, and the filter chosen from those still matches.
TEST(Apply, ControlCharactersInNamesAreStoredAsQuestionMarks) {
  CoreRig rig;
  // The literals are split because a hex escape takes every hex digit after it: "\x01b" would be
  // the single byte 0x1B.
  const std::string entry = std::string("Lo\x01") + "b\x7F" + "by\n";
  const std::string sensor = std::string("Tank\r1\x1B") + "\x1F" + "\x80" + "\xFF";
  const uint16_t s = rig.Apply(MakeReading(1, 3, '\0', 1, entry, sensor));
  // \x01, \x7F and \n are each stored as '?'.
  EXPECT_STREQ(rig.Model.Entries[0].Name, "Lo?b?by?");
  // \r, \x1B and \x1F become '?'.
  EXPECT_EQ(std::string(rig.Model.Sensors[s].Name), "Tank?1??\x80\xFF");  // bytes above 0x7F stay
  EXPECT_EQ(rig.Core.EntryNames(), (Calls{"Lo?b?by?"}));
  // The tab in the link description is also turned into '?'.
  EXPECT_EQ(rig.Core.EntryNames({{"Serial:\t1"}}), (Calls{"Lo?b?by?", "Serial:?1"}));

  // The raw name with control characters and the literal "Lo?b?by?" both match the filter.
  // "Lo?b?by" does not, so only sensors 2 and 3 join sensor 1.
  rig.Core.EntryFilter = "Lo?b?by?";
  rig.Apply(MakeReading(2, 3, '\0', 1, entry));
  rig.Apply(MakeReading(3, 3, '\0', 1, "Lo?b?by?"));
  rig.Apply(MakeReading(4, 3, '\0', 1, "Lo?b?by"));
  EXPECT_EQ(rig.Model.SensorCount, 3);
}

// After ClearAll, the reused slot 0 keeps no old name, so DisplayName falls back to the 16-digit
// hex serial. Counts restart at 1, and the entry gets the default "Name1".
TEST(Apply, ClearAllStartsReusedSlotsFresh) {
  CoreRig rig;
  rig.Apply(MakeReading(1, 1, 'a', 1, "Lobby", "Old name"));
  rig.Advance(5);
  rig.Apply(MakeReading(1, 1, 'a', 1));
  rig.Core.ClearAll();
  EXPECT_EQ(rig.Model.ReadCount, 0u);
  rig.View.Clear();
  const uint16_t s = rig.Apply(MakeReading(2, 1, 'a', 1));
  EXPECT_EQ(s, 0);
  EXPECT_EQ(DisplayName(rig.Model.Sensors[0]), "0000000000000002");
  EXPECT_EQ(rig.Stats(s).Count, 1);
  EXPECT_EQ(rig.Model.Sensors[0].EntryCount, 1);
  EXPECT_EQ(rig.Model.Sensors[0].EntryStats[0].Count, 1);
  EXPECT_STREQ(rig.Model.Entries[0].Name, "Name1");
  EXPECT_EQ(rig.View.Shows.back().EntryTotals.TotalCount, 1);
}

// FillRing fills all MaxReads slots, spread evenly over MaxSensors sensors.
TEST(Ring, FullRingOverwritesOldestAndRecomputesItsSensor) {
  CoreRig rig;
  FillRing(rig, MaxSensors);
  EXPECT_EQ(rig.Model.ReadCount, static_cast<uint32_t>(MaxReads));
  EXPECT_EQ(rig.Model.ReadHead, static_cast<uint32_t>(MaxReads - 1));
  EXPECT_EQ(rig.Stats(0).Count, MaxReads / MaxSensors);
  rig.Advance(1);
  // With the ring full, the oldest reception (sensor 0's) is dropped first. Sensor 0 is shown
  // again with recomputed stats before sensor 5's show. The head wraps to slot 0 and the tail
  // moves to 1.
  rig.Apply(1000 + 5);  // sensor 5; the oldest reception is sensor 0's
  EXPECT_EQ(rig.View.Calls, (Calls{"ShowSensor 0 255 255", "ShowSensor 5 255 255"}));
  EXPECT_EQ(rig.View.Shows[0].Sensor, 0);
  EXPECT_EQ(rig.Stats(0).Count, MaxReads / MaxSensors - 1);
  EXPECT_EQ(rig.Stats(5).Count, MaxReads / MaxSensors + 1);
  EXPECT_EQ(rig.Model.ReadCount, static_cast<uint32_t>(MaxReads));
  EXPECT_EQ(rig.Model.ReadHead, 0u);
  EXPECT_EQ(rig.Model.ReadTail, 1u);
  // Sensor 0's next reception sits at index MaxSensors, and slot 0 now holds sensor 5's newest
  // reception.
  EXPECT_EQ(rig.Model.Sensors[0].FirstRead, MaxSensors);
  EXPECT_EQ(rig.Model.Sensors[5].LastRead, 0);
  EXPECT_EQ(rig.View.CountCaption, static_cast<uint32_t>(MaxReads));
}
}  // namespace
