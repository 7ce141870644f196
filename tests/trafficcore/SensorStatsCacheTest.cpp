// The statistics kept as receptions come and go against the walk of the sensor's chain:
// random traffic through floods, ring overwrite, expiry, a clock set back and Clear All,
// with duplicates by time alone and by time and check. Every figure the core shows is
// compared with a walk taken at that moment, and every sensor's figures through every
// slot are compared after each step.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "CoreRig.h"
#include "traffic/core/SensorKinds.h"
#include "traffic/core/SensorStatsCache.h"

using namespace traffic;

namespace {
std::string Differences(const char* what, const SensorStats& kept, const SensorStats& walked) {
  std::ostringstream out;
  const auto field = [&](const char* name, auto a, auto b) {
    if (a != b) out << what << "." << name << " kept " << a << " walked " << b << "; ";
  };
  field("LastTime", kept.LastTime, walked.LastTime);
  field("Count", kept.Count, walked.Count);
  field("Duplicates", kept.Duplicates, walked.Duplicates);
  field("AverageGap", kept.AverageGap, walked.AverageGap);
  field("RunningAverage", kept.RunningAverage, walked.RunningAverage);
  field("MaxGap", kept.MaxGap, walked.MaxGap);
  field("MinGap", kept.MinGap, walked.MinGap);
  return out.str();
}

std::string Differences(const SensorFigures& kept, const SensorFigures& walked) {
  return Differences("sensor", kept.Sensor, walked.Sensor) + Differences("repeater", kept.Repeater, walked.Repeater) +
         Differences("entry", kept.Entry, walked.Entry);
}

// Checks what the core shows, as it shows it, against a walk of the model at that moment.
class WalkCheckingView : public FakeTrafficView {
 public:
  const TrafficModel* Model = nullptr;
  const TrafficCore* Core = nullptr;
  int CheckEvery = 1;  // shows between checks during long fills
  long Checked = 0;
  std::string Failure;  // the first difference seen

  void ShowSensor(const SensorShow& show) override {
    FakeTrafficView::ShowSensor(show);
    if (ShowCount % CheckEvery != 0 || !Failure.empty()) return;
    ++Checked;
    const DuplicateRule rule{Core->DuplicateTimeSec, Core->DuplicateCRCCheck};
    const SensorFigures walked = FiguresByWalk(*Model, rule, show.Sensor, show.Repeater, show.Entry);
    const SensorFigures shown{Model->Sensors[show.Sensor].Stats, show.RepeaterStats, show.EntryStats};
    const std::string diff = Differences(shown, walked);
    if (!diff.empty()) {
      Failure = "show " + std::to_string(ShowCount) + " of sensor " + std::to_string(show.Sensor) + ": " + diff;
    }
  }
};

struct Rig {
  std::unique_ptr<TrafficModel> ModelPtr = TrafficModel::Create();
  TrafficModel& Model = *ModelPtr;
  WalkCheckingView View;
  toolkit::ManualClock Clock{45000.0};
  TrafficCore Core{Model, View, Clock};
  Rig() {
    View.Model = &Model;
    View.Core = &Core;
    View.RecordCalls = false;
  }
};

// The figures of every sensor through each of its slots (and through one entry point and
// repeater it has no slot for, when there is one), kept and walked.
void ExpectAllAsWalked(Rig& rig, const std::string& step) {
  const TrafficModel& m = rig.Model;
  const DuplicateRule rule{rig.Core.DuplicateTimeSec, rig.Core.DuplicateCRCCheck};
  for (uint16_t s = 0; s < m.SensorCount; ++s) {
    const SensorRecord& rec = m.Sensors[s];
    const int pairs = std::max<int>({rec.EntryCount, rec.RepeaterCount, 1}) + 1;
    for (int k = 0; k < pairs; ++k) {
      // Past the slots in use: the first entry point and repeater it has no slot for.
      uint8_t e = NoEntry, r = NoRepeater;
      if (k < rec.EntryCount) {
        e = m.FindEntry(rec.EntryIds[k]).value_or(NoEntry);
      } else {
        for (uint8_t i = 0; i < m.EntryCount && e == NoEntry; ++i) {
          if (rec.EntrySlot(m.Entries[i].Id) == NoSlot) e = i;
        }
      }
      if (k < rec.RepeaterCount) {
        r = m.FindRepeater(rec.RepeaterIds[k]).value_or(NoRepeater);
      } else {
        for (uint8_t i = 0; i < m.RepeaterCount && r == NoRepeater; ++i) {
          if (rec.RepeaterSlot(m.Repeaters[i].Id) == NoSlot) r = i;
        }
      }
      const std::string diff = Differences(rig.Core.Figures(s, r, e), FiguresByWalk(m, rule, s, r, e));
      ASSERT_EQ(diff, "") << step << ": sensor " << s << " entry " << int(e) << " repeater " << int(r);
    }
  }
  ASSERT_EQ(rig.View.Failure, "") << step;
}

class StatsFollowTheWalk : public ::testing::TestWithParam<bool> {
 protected:
  Rig rig;
  std::mt19937_64 rng{20261216};
  std::vector<int64_t> serials;

  void SetUp() override {
    rig.Core.DuplicateTimeSec = 2;
    rig.Core.DuplicateCRCCheck = GetParam();
    for (int i = 0; i < 60; ++i) serials.push_back(static_cast<int64_t>(rng() >> 4));
  }

  // A reading of a random sensor through one of 8 entry numbers and 20 repeater letters
  // (or none), so that some sensors run out of slots; CRCs repeat often.
  void Read() {
    const int64_t serial = serials[rng() % serials.size()];
    const int entryPick = static_cast<int>(rng() % 10);
    const uint8_t entry = entryPick >= 8 ? NoEntry : static_cast<uint8_t>(entryPick + 1);
    const int letterPick = static_cast<int>(rng() % 24);
    const char letter = letterPick >= 20 ? '\0' : RepeaterLetters[letterPick];
    rig.Core.ApplyReading(MakeReading(serial, entry, letter, static_cast<uint16_t>(rng() % 3)));
  }

  // Pauses from none (a flood) to half a minute: duplicates by time come often.
  void Pause() {
    static const double seconds[] = {0, 0, 0.3, 1, 1.6, 2.5, 4, 30};
    rig.Clock.AdvanceSeconds(seconds[rng() % 8]);
  }

  void Steps(int n, int tickEvery, int checkEvery, const char* phase) {
    for (int i = 1; i <= n; ++i) {
      Pause();
      Read();
      if (tickEvery && i % tickEvery == 0) rig.Core.ExpiryTick();
      if (i % checkEvery == 0) {
        ASSERT_NO_FATAL_FAILURE(ExpectAllAsWalked(rig, std::string(phase) + " step " + std::to_string(i)));
      }
    }
  }
};

TEST_P(StatsFollowTheWalk, ThroughOverwriteExpiryClockSetBackAndClearAll) {
  // Expiry keeps a few hundred receptions: every step is checked whole.
  ASSERT_NO_FATAL_FAILURE(Steps(800, 7, 1, "expiring"));
  rig.Clock.AdvanceSeconds(-1000);  // the clock set back in the middle of traffic
  ASSERT_NO_FATAL_FAILURE(Steps(500, 7, 1, "set back"));
  rig.Clock.AdvanceSeconds(1801);
  rig.Core.ExpiryTick();
  ASSERT_NO_FATAL_FAILURE(ExpectAllAsWalked(rig, "silence"));
  EXPECT_EQ(rig.Model.ReadCount, 0u);

  // A flood fills the ring and overwrites its oldest receptions.
  rig.View.CheckEvery = 499;
  for (uint32_t i = rig.Model.ReadCount; i < MaxReads; ++i) {
    if (rng() % 8 == 0) rig.Clock.AdvanceSeconds(0.05);
    Read();
  }
  ASSERT_NO_FATAL_FAILURE(ExpectAllAsWalked(rig, "full"));
  rig.View.CheckEvery = 1;
  ASSERT_NO_FATAL_FAILURE(Steps(400, 0, 200, "overwriting"));
  EXPECT_EQ(rig.Model.ReadCount, static_cast<uint32_t>(MaxReads));

  // The whole ring expires in one tick.
  rig.View.CheckEvery = 41;
  rig.Clock.AdvanceSeconds(1801);
  rig.Core.ExpiryTick();
  ASSERT_NO_FATAL_FAILURE(ExpectAllAsWalked(rig, "expired"));
  rig.View.CheckEvery = 1;

  ASSERT_NO_FATAL_FAILURE(Steps(300, 5, 1, "again"));
  rig.Core.ClearAll();
  ASSERT_NO_FATAL_FAILURE(Steps(300, 5, 1, "cleared"));
  EXPECT_GT(rig.View.Checked, 5000);
  EXPECT_EQ(rig.Core.StatsRebuilds(), 0u);  // every change was followed: no walk needed

  // A changed rule counts every sensor afresh, once.
  rig.Core.DuplicateTimeSec = 5;
  ASSERT_NO_FATAL_FAILURE(Steps(200, 5, 1, "new rule"));
  EXPECT_GT(rig.Core.StatsRebuilds(), 0u);
  EXPECT_LE(rig.Core.StatsRebuilds(), serials.size());
}

INSTANTIATE_TEST_SUITE_P(DuplicatesBy, StatsFollowTheWalk, ::testing::Values(false, true),
                         [](const auto& test) { return test.param ? "TimeAndCheck" : "TimeOnly"; });

// One sensor holds the whole ring through two entry points and three repeaters; gaps
// rise and fall so that the smallest and largest move as receptions are overwritten.
TEST(StatsFollowTheWalkOneSensor, HoldingTheWholeRing) {
  Rig rig;
  std::mt19937 rng(5);
  const auto read = [&](int i) {
    rig.Clock.AdvanceSeconds((i / 5000) % 2 ? (i % 97) * 0.5 : 3.0 + (i % 13));
    rig.Core.ApplyReading(
        MakeReading(77, static_cast<uint8_t>(1 + rng() % 2), "abc"[rng() % 3], static_cast<uint16_t>(rng() % 2)));
  };
  rig.View.CheckEvery = 20011;
  int i = 0;
  for (; i < MaxReads; ++i) read(i);
  ASSERT_NO_FATAL_FAILURE(ExpectAllAsWalked(rig, "full"));
  rig.View.CheckEvery = 1;
  for (int n = 0; n < 40; ++n) read(i++);
  ASSERT_NO_FATAL_FAILURE(ExpectAllAsWalked(rig, "overwritten"));
  EXPECT_EQ(rig.Core.StatsRebuilds(), 0u);
}

// A chain changed behind the cache's back is walked afresh.
TEST(StatsFollowTheWalkOneSensor, ChangesBehindItsBackAreWalked) {
  Rig rig;
  for (int i = 0; i < 50; ++i) {
    rig.Clock.AdvanceSeconds(1 + i % 4);
    rig.Core.ApplyReading(MakeReading(i % 3, 1, 'a', static_cast<uint16_t>(i % 2)));
  }
  rig.Model.ClearTables();  // not through Clear All: the same indices come back
  for (int i = 0; i < 20; ++i) {
    rig.Clock.AdvanceSeconds(2);
    rig.Core.ApplyReading(MakeReading(i % 2, 1, 'b', 1));
  }
  ASSERT_NO_FATAL_FAILURE(ExpectAllAsWalked(rig, "tables cleared"));
  EXPECT_GT(rig.Core.StatsRebuilds(), 0u);
}
}  // namespace
