// The silence alarm driven through the core by a manual clock: where the line between
// heard and silent lies, that each change is told once, and what Clear All, expiry and
// a clock set back do to it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CoreRig.h"
#include "traffic/core/SilenceDetector.h"
#include "traffic/core/SilenceTexts.h"

using namespace traffic;

namespace {

constexpr int64_t Tank = 0x10345678;

struct SilenceRig : CoreRig {
  // Receptions of serial at the given gaps (seconds) from now on; the clock stays at
  // the last one.
  void Hear(const std::vector<double>& gaps, int64_t serial = Tank, std::string_view name = "Tank 1") {
    Apply(MakeReading(serial, 255, '\0', 0x1234, {}, name));
    for (double gap : gaps) {
      Advance(gap);
      Apply(MakeReading(serial, 255, '\0', 0x1234, {}, name));
    }
  }
  // Ticks at `after` seconds past the current time.
  void TickAfter(double after) {
    Advance(after);
    Core.ExpiryTick();
  }
  std::vector<std::string> SilenceLines() const {
    std::vector<std::string> lines;
    for (const std::string& line : View.Log)
      if (line.starts_with("Silent: ") || line.starts_with("Heard again: ")) lines.push_back(line);
    return lines;
  }
};

// Each case hears a sensor at the gaps given, then ticks once `tick` seconds after its
// last reception.
TEST(SilenceAlarm, TheLineBetweenHeardAndSilent) {
  struct Case {
    const char* what;
    double factor;
    int minSec;
    std::vector<double> gaps;
    double tick;
    bool silent;
  };
  const Case cases[] = {
      {"exactly 3 x gap 60", 3, 120, {60, 60}, 180, false},
      {"one second more", 3, 120, {60, 60}, 181, true},
      {"mean of the gaps", 3, 120, {50, 70}, 181, true},
      {"minimum wins over 3 x 20", 3, 120, {20, 20}, 120, false},
      {"minimum, one second more", 3, 120, {20, 20}, 121, true},
      {"decimal factor", 1.5, 0, {100}, 150, false},
      {"decimal factor, one second more", 1.5, 0, {100}, 151, true},
      {"no gap yet: heard once", 3, 120, {}, 1700, false},
      {"duplicates make no gap", 3, 120, {2}, 1700, false},
      {"alarm off", 0, 120, {60, 60}, 1700, false},
  };
  for (const Case& c : cases) {
    SilenceRig rig;
    rig.Core.Silence().Rule = {.Factor = c.factor, .MinSec = c.minSec};
    rig.Hear(c.gaps);
    rig.TickAfter(c.tick);
    EXPECT_EQ(rig.Core.Silence().IsSilent(0), c.silent) << c.what;
    EXPECT_EQ(rig.View.Silences.size(), c.silent ? 1u : 0u) << c.what;
  }
}

TEST(SilenceAlarm, GoingSilentAndBeingHeardAgainAreToldOnceEach) {
  SilenceRig rig;
  rig.Hear({60, 60});
  rig.Hear({}, 0x22, "");                                   // another sensor, heard once: never judged
  for (int tick = 0; tick < 10; ++tick) rig.TickAfter(30);  // 300 s: silent from 181 s on
  ASSERT_EQ(rig.View.Silences.size(), 1u);
  const SilenceChange& silent = rig.View.Silences[0];
  EXPECT_TRUE(silent.Silent);
  EXPECT_EQ(silent.Sensor, 0);
  EXPECT_EQ(silent.SilentSec, 210);  // judged on the 7th tick
  EXPECT_FLOAT_EQ(silent.AverageGap, 60);
  EXPECT_EQ(silent.SilentCount, 1);
  EXPECT_EQ(rig.Core.Silence().SilentCount(), 1);
  const std::vector<OverdueSensor> now = rig.Core.Silence().SilentSensors(rig.Model.SensorCount, rig.Clock.Now());
  ASSERT_EQ(now.size(), 1u);
  EXPECT_EQ(now[0].OverdueSec, 300 - 180);

  rig.Hear({20});  // at 420 s, and again at 440 s
  ASSERT_EQ(rig.View.Silences.size(), 2u);
  EXPECT_FALSE(rig.View.Silences[1].Silent);
  EXPECT_EQ(rig.View.Silences[1].SilentSec, 300);
  EXPECT_EQ(rig.View.Silences[1].SilentCount, 0);
  EXPECT_EQ(rig.SilenceLines(),
            (std::vector<std::string>{"Silent: Tank 1 (0000000010345678) not heard for 210 s, average gap 60 s",
                                      "Heard again: Tank 1 (0000000010345678) after 300 s"}));
  EXPECT_TRUE(rig.Core.Silence().SilentSensors(rig.Model.SensorCount, rig.Clock.Now()).empty());
}

// A sensor with a long gap outlasts its own receptions: they expire after 1800 s, the
// alarm still knows its rhythm and last reception.
TEST(SilenceAlarm, ASilenceOutlastsTheExpiredReceptions) {
  SilenceRig rig;
  rig.Hear({900});
  rig.TickAfter(1801);
  EXPECT_EQ(rig.Stats(0).Count, 0);
  EXPECT_TRUE(rig.View.Silences.empty());
  rig.TickAfter(900);  // 2701 s > 3 x 900
  ASSERT_EQ(rig.View.Silences.size(), 1u);
  EXPECT_EQ(rig.View.Silences[0].SilentSec, 2701);
  EXPECT_FLOAT_EQ(rig.View.Silences[0].AverageGap, 900);
}

TEST(SilenceAlarm, ClearAllForgetsEverySensorWithoutTellingThemHeard) {
  SilenceRig rig;
  rig.Hear({60, 60});
  rig.TickAfter(200);
  ASSERT_EQ(rig.Core.Silence().SilentCount(), 1);
  rig.Core.ClearAll();
  EXPECT_EQ(rig.Core.Silence().SilentCount(), 0);
  EXPECT_EQ(rig.View.Silences.size(), 1u);
  // Another sensor takes index 0: it has no gap of its own yet.
  rig.Hear({}, 0x99, "");
  rig.TickAfter(1000);
  EXPECT_FALSE(rig.Core.Silence().IsSilent(0));
  EXPECT_EQ(rig.View.Silences.size(), 1u);
}

// Setting the clock back neither ends a silence nor starts one; a reception at the
// earlier time ends it, and the rhythm counts from there.
TEST(SilenceAlarm, AClockSetBackChangesNothingUntilTheNextReception) {
  SilenceRig rig;
  rig.Hear({60, 60});  // Tank at 0, 60, 120 s
  rig.Advance(30);
  rig.Hear({90}, 0x22, "Pump");  // Pump at 150, 240 s
  rig.TickAfter(100);            // Tank silent (220 s > 180), Pump not (100 s <= 270)
  ASSERT_EQ(rig.Core.Silence().SilentCount(), 1);
  rig.Advance(-3600);
  for (int tick = 0; tick < 5; ++tick) rig.TickAfter(60);
  EXPECT_EQ(rig.View.Silences.size(), 1u);
  EXPECT_TRUE(rig.Core.Silence().IsSilent(0));
  EXPECT_EQ(rig.Core.Silence().SilentSensors(2, rig.Clock.Now())[0].OverdueSec, 0);

  rig.Hear({});  // Tank, an hour "earlier" than its last reception
  ASSERT_EQ(rig.View.Silences.size(), 2u);
  EXPECT_FALSE(rig.View.Silences[1].Silent);
  EXPECT_EQ(rig.View.Silences[1].SilentSec, 0);
  // Back in time it counts as a duplicate of the reception before: the gap stays 60 s.
  rig.TickAfter(180);
  EXPECT_FALSE(rig.Core.Silence().IsSilent(0));
  rig.TickAfter(1);
  EXPECT_TRUE(rig.Core.Silence().IsSilent(0));
  EXPECT_FALSE(rig.Core.Silence().IsSilent(1));
}

TEST(SilenceTexts, LabelsAndDurations) {
  SilenceRig rig;
  rig.Hear({60}, 0x22, "");
  const SilenceChange change{.Sensor = 0, .Silent = true, .SilentSec = 181, .AverageGap = 60.4f};
  EXPECT_EQ(SilenceLogText(change, rig.Model.Sensors[0]),
            "Silent: 0000000000000022 not heard for 181 s, average gap 60 s");
  EXPECT_EQ(SilentCountText(0), "");
  EXPECT_EQ(SilentCountText(3), "3 silent");
  const std::pair<int32_t, const char*> durations[] = {{0, "0 s"},          {59, "59 s"},          {60, "1 min 0 s"},
                                                       {725, "12 min 5 s"}, {3599, "59 min 59 s"}, {7380, "2 h 3 min"}};
  for (const auto& [seconds, text] : durations) EXPECT_EQ(DurationText(seconds), text);
}

}  // namespace
