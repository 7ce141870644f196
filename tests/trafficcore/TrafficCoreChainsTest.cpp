// Tens of thousands of random readings (random sensors, entry points, repeaters or none)
// through ring overwrite, expiry and Clear All; after each stretch every chain and every
// count is checked against a plain recount of the held receptions (ModelConsistency.h,
// shared with the receiver fuzz target), and the entry-point and repeater totals, kept up
// to date as readings come and go, against the walk.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <random>
#include <vector>

#include "CoreRig.h"
#include "ModelConsistency.h"
#include "toolkit/DateTime.h"
#include "traffic/core/SensorKinds.h"

using namespace traffic;

namespace {
struct ShadowSensor {
  std::vector<uint8_t> EntryIds;  // first four entry numbers heard, in order
  std::vector<char> RepeaterIds;  // first sixteen letters
  std::map<uint8_t, int> EntryCounts;
  std::map<char, int> RepCounts;
};

class ChainCheck : public ::testing::Test {
 protected:
  CoreRig rig;
  std::mt19937_64 rng{20240611};
  std::vector<int64_t> serials;
  std::map<int64_t, ShadowSensor> shadow;  // readings applied since the last Clear All
  // Once the clock went back, chains are no longer in time order and the walk (which
  // stops at the first reception outside a window) differs from a plain recount by age.
  bool clockSetBack = false;

  void SetUp() override {
    rig.View.RecordCalls = false;
    rig.Core.DuplicateTimeSec = 2;
    for (int i = 0; i < 300; ++i) serials.push_back(static_cast<int64_t>(rng()));
  }

  void RandomReading() {
    const int64_t serNo = serials[rng() % serials.size()];
    const int pick = static_cast<int>(rng() % 44);
    const uint8_t entry = pick >= 40 ? 255 : static_cast<uint8_t>(pick);  // 40 numbers > 32 slots
    const int letterPick = static_cast<int>(rng() % 36);
    const char letter = letterPick >= 32 ? '\0' : RepeaterLetters[letterPick];
    const uint16_t crc = static_cast<uint16_t>(rng() % 3);  // frequent equal CRCs
    const std::size_t logBefore = rig.View.Log.size();
    rig.Core.ApplyReading(MakeReading(serNo, entry, letter, crc));
    for (std::size_t i = logBefore; i < rig.View.Log.size(); ++i) {
      if (rig.View.Log[i].rfind("Unable", 0) == 0) return;  // refused: nothing stored
    }
    ShadowSensor& s = shadow[serNo];
    if (entry != 255) {
      if (std::find(s.EntryIds.begin(), s.EntryIds.end(), entry) == s.EntryIds.end() &&
          s.EntryIds.size() < EntrySlots) {
        s.EntryIds.push_back(entry);
      }
      if (std::find(s.EntryIds.begin(), s.EntryIds.end(), entry) != s.EntryIds.end()) {
        ++s.EntryCounts[entry];
      }
    }
    if (letter != '\0') {
      if (std::find(s.RepeaterIds.begin(), s.RepeaterIds.end(), letter) == s.RepeaterIds.end() &&
          s.RepeaterIds.size() < RepeaterSlots) {
        s.RepeaterIds.push_back(letter);
      }
      if (std::find(s.RepeaterIds.begin(), s.RepeaterIds.end(), letter) != s.RepeaterIds.end()) {
        ++s.RepCounts[letter];
      }
    }
  }

  // Every chain, count and duplicate against a recount of the held receptions, then the
  // totals and slots against the walk and the shadow.
  void CheckAll(bool captionKept = true) {
    const TrafficModel& m = rig.Model;
    ASSERT_EQ(ModelFault(m, {.TimeSec = 2, .CrcCheck = true}), "");
    if (captionKept) {
      ASSERT_EQ(rig.View.CountCaption, m.ReadCount);
    }

    // The held receptions of each entry point and repeater, oldest first.
    std::vector<std::vector<int32_t>> byEntry(m.EntryCount), byRepeater(m.RepeaterCount);
    for (uint32_t k = 0; k < m.ReadCount; ++k) {
      const int32_t i = static_cast<int32_t>((m.ReadTail + k) % MaxReads);
      const ReadRecord& x = m.Reads[i];
      if (x.Entry != 255) byEntry[x.Entry].push_back(i);
      if (x.Repeater != 255) byRepeater[x.Repeater].push_back(i);
    }

    for (uint8_t e = 0; e < m.EntryCount; ++e) {
      const EntryRecord& rec = m.Entries[e];
      CheckTotals("entry", e, rig.Core.EntryTotals(e), EntryTotalsByWalk(m, e, rig.Clock.Now()), byEntry[e],
                  ShadowTotal(&ShadowSensor::EntryCounts, rec.Id));
    }
    for (uint8_t r = 0; r < m.RepeaterCount; ++r) {
      const RepeaterRecord& rec = m.Repeaters[r];
      CheckTotals("repeater", r, rig.Core.RepeaterTotals(r), RepeaterTotalsByWalk(m, r, rig.Clock.Now()), byRepeater[r],
                  ShadowTotal(&ShadowSensor::RepCounts, rec.Id));
    }
    for (uint16_t s = 0; s < m.SensorCount; ++s) CheckSensorSlots(s);
  }

  // The entry-point and repeater slots of a sensor against the shadow.
  void CheckSensorSlots(uint16_t s) {
    const SensorRecord& rec = rig.Model.Sensors[s];
    const ShadowSensor& sh = shadow[rec.SerialNumber];
    ASSERT_EQ(rec.EntryCount, sh.EntryIds.size());
    for (uint8_t k = 0; k < rec.EntryCount; ++k) {
      ASSERT_EQ(rec.EntryIds[k], sh.EntryIds[k]);
      ASSERT_EQ(rec.EntryStats[k].Count, sh.EntryCounts.at(sh.EntryIds[k]));
    }
    ASSERT_EQ(rec.RepeaterCount, sh.RepeaterIds.size());
    for (uint8_t k = 0; k < rec.RepeaterCount; ++k) {
      ASSERT_EQ(rec.RepeaterIds[k], sh.RepeaterIds[k]);
      ASSERT_EQ(rec.RepeaterStats[k].Count, sh.RepCounts.at(sh.RepeaterIds[k]));
    }
  }

  // Readings through one entry point (repeater) kept in sensor slots since Clear All.
  template <typename TId>
  int ShadowTotal(std::map<TId, int> ShadowSensor::*counts, TId id) const {
    int total = 0;
    for (const auto& [serNo, sh] : shadow) {
      const auto it = (sh.*counts).find(id);
      if (it != (sh.*counts).end()) total += it->second;
    }
    return total;
  }

  // The kept totals equal the walk; while time ran forward both equal a recount by age.
  void CheckTotals(const char* what, int n, const NodeTotals& kept, const NodeTotals& walked,
                   const std::vector<int32_t>& held, int shadowTotal) {
    const TrafficModel& m = rig.Model;
    ASSERT_EQ(kept.LastTime, walked.LastTime) << what << " " << n;
    ASSERT_EQ(kept.Last5Count, walked.Last5Count) << what << " " << n;
    ASSERT_EQ(kept.Last10Count, walked.Last10Count) << what << " " << n;
    ASSERT_EQ(kept.TotalCount, walked.TotalCount) << what << " " << n;
    ASSERT_EQ(kept.TotalCount, shadowTotal) << what << " " << n;
    ASSERT_EQ(kept.LastTime, held.empty() ? toolkit::NeverTime : m.Reads[held.back()].Time);
    if (clockSetBack) return;
    const toolkit::DateTime now = rig.Clock.Now();
    int last5 = 0, last10 = 0;
    for (int32_t i : held) {
      const long long ageMs = std::llround((now - m.Reads[i].Time) * toolkit::SecondsPerDay * 1000);
      last5 += ageMs <= 300000;
      last10 += ageMs <= 600000;
    }
    ASSERT_EQ(kept.Last5Count, last5) << what << " " << n;
    ASSERT_EQ(kept.Last10Count, last10) << what << " " << n;
  }
};

TEST_F(ChainCheck, RandomReadingsKeepEveryChainAndCount) {
  // Steady traffic without ticks: the ring fills and overwrites its oldest receptions.
  for (int n = 1; n <= 100000; ++n) {
    rig.Advance(0.05);
    RandomReading();
    if (n % 20000 == 0) {
      ASSERT_NO_FATAL_FAILURE(CheckAll()) << "after " << n;
    }
  }
  ASSERT_EQ(rig.Model.ReadCount, static_cast<uint32_t>(MaxReads));

  // Ticks from now on: the first drops the receptions past 30 minutes at once, the
  // later ones take them from the tail as they age.
  for (int n = 1; n <= 30000; ++n) {
    rig.Advance(0.1);
    RandomReading();
    if (n % 100 == 0) rig.Core.ExpiryTick();
    if (n % 5000 == 0) {
      ASSERT_NO_FATAL_FAILURE(CheckAll()) << "slow " << n;
    }
  }
  EXPECT_LT(rig.Model.ReadCount, static_cast<uint32_t>(MaxReads));

  // Silence long enough to expire everything, then traffic again.
  rig.Advance(1801);
  rig.Core.ExpiryTick();
  ASSERT_EQ(rig.Model.ReadCount, 0u);
  ASSERT_NO_FATAL_FAILURE(CheckAll());
  for (int n = 1; n <= 5000; ++n) {
    rig.Advance(0.5);
    RandomReading();
    if (n % 50 == 0) rig.Core.ExpiryTick();
  }
  ASSERT_NO_FATAL_FAILURE(CheckAll());

  // Clear All in the middle of traffic.
  rig.Core.ClearAll();
  shadow.clear();
  ASSERT_NO_FATAL_FAILURE(CheckAll(false));  // Clear All leaves the Count caption as it was
  for (int n = 1; n <= 5000; ++n) {
    rig.Advance(0.2);
    RandomReading();
  }
  ASSERT_NO_FATAL_FAILURE(CheckAll());
  EXPECT_GT(rig.View.Log.size(), 0u);        // refused entry points and full slots were reported
  EXPECT_EQ(rig.Core.TotalsRebuilds(), 0u);  // every change was followed: no walk needed
}
}  // namespace

namespace {
// Readings on whole seconds, so that receptions exactly 300, 301, 600 and 601 s old are
// held at every check. A flood overwrites receptions still inside the windows, the clock
// is set back once in the middle of traffic, and expiry and Clear All follow.
TEST_F(ChainCheck, TotalsFollowTheWalkWhileTheClockJumpsBack) {
  int second = 0;
  const auto atSecond = [&](int s) {
    second = s;
    rig.Clock.Set(45000.0 + s / toolkit::SecondsPerDay);
  };
  const auto flood = [&](int perSecond, int seconds, int checkEvery, bool tick) {
    for (int n = 1; n <= seconds * perSecond; ++n) {
      if (n % perSecond == 0) {
        atSecond(second + 1);
        if (tick) rig.Core.ExpiryTick();
      }
      RandomReading();
      if (n % checkEvery == 0) {
        ASSERT_NO_FATAL_FAILURE(CheckAll()) << "at second " << second;
      }
    }
  };

  // About 4 in 5 readings are kept (40 entry numbers for 32 records). At 400 a second
  // the ring holds 4 minutes, at 200 about 8: overwritten receptions are still inside
  // the 5-minute, then the 10-minute window.
  ASSERT_NO_FATAL_FAILURE(flood(400, 300, 19997, false));
  ASSERT_EQ(rig.Model.ReadCount, static_cast<uint32_t>(MaxReads));
  ASSERT_NO_FATAL_FAILURE(flood(200, 300, 19997, false));
  ASSERT_NO_FATAL_FAILURE(flood(60, 300, 9973, false));
  // Silence: the newest receptions reach the edges of both windows, asked only by checks.
  const int lastReading = second;
  for (int age : {299, 300, 301, 599, 600, 601}) {
    atSecond(lastReading + age);
    ASSERT_NO_FATAL_FAILURE(CheckAll()) << "newest " << age << " s old";
  }
  EXPECT_EQ(rig.Core.TotalsRebuilds(), 0u);  // a flood and silence need no walk

  // Set back 1000 s: the receptions of the last 400 s now lie in the future and stay
  // inside both windows until the new ones, older than them, have aged out.
  clockSetBack = true;
  atSecond(second - 1000);
  ASSERT_NO_FATAL_FAILURE(CheckAll());
  ASSERT_NO_FATAL_FAILURE(flood(20, 1200, 1999, true));
  // Each entry point and repeater counted its windows afresh once, when first asked.
  EXPECT_LE(rig.Core.TotalsRebuilds(), static_cast<uint64_t>(MaxEntries + MaxRepeaters));

  atSecond(second + 1801);
  rig.Core.ExpiryTick();
  ASSERT_EQ(rig.Model.ReadCount, 0u);
  ASSERT_NO_FATAL_FAILURE(CheckAll());

  clockSetBack = false;
  rig.Core.ClearAll();
  shadow.clear();
  const uint64_t rebuilds = rig.Core.TotalsRebuilds();
  ASSERT_NO_FATAL_FAILURE(flood(60, 300, 997, true));
  EXPECT_EQ(rig.Core.TotalsRebuilds(), rebuilds);  // records added anew start empty
}
}  // namespace

namespace {
void ExpectTotalsAsWalked(CoreRig& rig, const char* step) {
  const toolkit::DateTime now = rig.Clock.Now();
  const auto same = [&](const NodeTotals& a, const NodeTotals& b, const char* what, int n) {
    EXPECT_EQ(a.LastTime, b.LastTime) << step << " " << what << " " << n;
    EXPECT_EQ(a.Last5Count, b.Last5Count) << step << " " << what << " " << n;
    EXPECT_EQ(a.Last10Count, b.Last10Count) << step << " " << what << " " << n;
    EXPECT_EQ(a.TotalCount, b.TotalCount) << step << " " << what << " " << n;
  };
  for (uint8_t e = 0; e < rig.Model.EntryCount; ++e) {
    same(rig.Core.EntryTotals(e), EntryTotalsByWalk(rig.Model, e, now), "entry", e);
  }
  for (uint8_t r = 0; r < rig.Model.RepeaterCount; ++r) {
    same(rig.Core.RepeaterTotals(r), RepeaterTotalsByWalk(rig.Model, r, now), "repeater", r);
  }
}

// Changes the core did not make itself are noticed and counted afresh by a walk.
TEST(Totals, ChangesMadeBehindTheCoreAreWalkedAfresh) {
  CoreRig rig;
  rig.View.RecordCalls = false;
  const auto traffic = [&](int n) {
    for (int i = 0; i < n; ++i) {
      rig.Advance(7);
      rig.Apply(i % 5, static_cast<uint8_t>(1 + i % 3), RepeaterLetters[i % 4]);
    }
  };
  traffic(200);
  ExpectTotalsAsWalked(rig, "followed");
  const uint64_t followed = rig.Core.TotalsRebuilds();

  rig.Model.ClearTables();  // not through Clear All: the same indices come back
  traffic(10);
  ExpectTotalsAsWalked(rig, "tables cleared");

  const std::optional<uint8_t> extra = rig.Model.AddRepeater('~');  // a record the core never added
  ASSERT_TRUE(extra);
  rig.Core.AppendRead(0, *extra, 0, 1);
  rig.Model.Entries[1].FirstRead = rig.Model.Entries[1].LastRead = NoRead;  // chain cut off
  ExpectTotalsAsWalked(rig, "records touched");
  EXPECT_GT(rig.Core.TotalsRebuilds(), followed);
}
}  // namespace
