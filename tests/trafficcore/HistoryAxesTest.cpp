// The history plot's axes: round steps, distinct labels, a bounded tick count.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

#include "toolkit/DateTime.h"
#include "traffic/core/HistoryAxes.h"

using namespace traffic;

namespace {
// Fixed midnight that every test time is built from; DateTime counts days, so seconds are added as
// fractions of a day.
const toolkit::DateTime Day = toolkit::EncodeDateTime(2024, 3, 5, 0, 0, 0);

// Hours may pass 23: At(24, 10, 0) is 00:10 the next day, and At(72, 0, 0) is three days on.
toolkit::DateTime At(int h, int n, double s) { return Day + (h * 3600 + n * 60 + s) / toolkit::SecondsPerDay; }

std::string Clock(toolkit::DateTime t) { return toolkit::FormatDateTime("hh:nn:ss", t); }

// Rounds to whole seconds so the step check below is not thrown off by floating error in the day
// fraction.
int64_t Seconds(toolkit::DateTime t) { return std::llround(t * toolkit::SecondsPerDay); }

// Label texts of the ticks, as the plot would write them.
std::set<std::string> Labels(const TimeAxis& axis) {
  // Uses the same pattern the plot picks for each label kind; the distinct-label check is only
  // meaningful if these match.
  const char* pattern = axis.Labels == TimeLabels::Seconds   ? "hh:nn:ss"
                        : axis.Labels == TimeLabels::Minutes ? "hh:nn"
                                                             : "mm/dd hh:nn";
  std::set<std::string> labels;
  for (int i = 0; i < axis.TickCount; ++i)
    labels.insert(toolkit::FormatDateTime(pattern, axis.Min + double(i) * axis.StepSec / toolkit::SecondsPerDay));
  return labels;
}
}  // namespace

TEST(HistoryAxes, TimeAxisOnRoundStepsWithLabelsThatDiffer) {
  struct Case {
    const char* what;
    toolkit::DateTime first, last;
    const char* min;
    const char* max;
    int step;
    TimeLabels labels;
  };
  // The 90 s case widens 17:00:10 to 17:01:40 out to 17:00:00 to 17:02:00 with a 30 s step, giving
  // five ticks; a single reception still gets a 75 s span of six 15 s ticks.
  const Case cases[] = {
      // the field report: a minute and a half showed "17:00, 17:00, 17:01, 17:01"
      {"90 s", At(17, 0, 10), At(17, 1, 40), "17:00:00", "17:02:00", 30, TimeLabels::Seconds},
      {"one reception", At(9, 30, 5.4), At(9, 30, 5.4), "09:29:30", "09:30:45", 15, TimeLabels::Seconds},
      {"20 s", At(9, 30, 1), At(9, 30, 21), "09:29:30", "09:30:45", 15, TimeLabels::Seconds},
      {"10 minutes", At(10, 3, 0), At(10, 13, 0), "10:00:00", "10:15:00", 300, TimeLabels::Minutes},
      {"30 minutes held", At(10, 0, 0), At(10, 30, 0), "10:00:00", "10:30:00", 600, TimeLabels::Minutes},
      {"over midnight", At(23, 50, 0), At(24, 10, 0), "23:50:00", "00:10:00", 300, TimeLabels::Minutes},
      {"three days", At(0, 0, 0), At(72, 0, 0), "00:00:00", "00:00:00", 86400, TimeLabels::DateAndMinutes},
  };
  for (const Case& k : cases) {
    const TimeAxis axis = PlanTimeAxis(k.first, k.last);
    EXPECT_EQ(Clock(axis.Min), k.min) << k.what;
    EXPECT_EQ(Clock(axis.Max), k.max) << k.what;
    EXPECT_EQ(axis.StepSec, k.step) << k.what;
    EXPECT_EQ(axis.Labels, k.labels) << k.what;
    EXPECT_LE(axis.Min, k.first) << k.what;
    EXPECT_GE(axis.Max, k.last) << k.what;
    // The span is a whole number of steps: for the 90 s case, 120 s = 30 s * (5 - 1).
    EXPECT_EQ(Seconds(axis.Max) - Seconds(axis.Min), int64_t(axis.StepSec) * (axis.TickCount - 1)) << k.what;
    EXPECT_GE(axis.TickCount, 2) << k.what;
    EXPECT_LE(axis.TickCount, MaxTimeTicks) << k.what;
    EXPECT_EQ(Labels(axis).size(), size_t(axis.TickCount)) << k.what << ": every label differs";
  }
}

TEST(HistoryAxes, EveryShortSpanGetsFewDistinctLabels) {
  // The third argument limits the tick count; spans from 0 to 4000 s starting two seconds before a
  // minute and an hour boundary must still keep every label distinct.
  for (int span = 0; span <= 4000; span += 7) {
    const TimeAxis axis = PlanTimeAxis(At(8, 59, 58), At(8, 59, 58) + span / toolkit::SecondsPerDay, 5);
    EXPECT_LE(axis.TickCount, 5) << span;
    EXPECT_GE(axis.TickCount, 2) << span;
    EXPECT_EQ(Labels(axis).size(), size_t(axis.TickCount)) << span;
  }
}

// Max lies strictly above the largest gap and is a whole multiple of Step: a largest gap of 5
// gives Max 6 and Step 2, so ticks 0, 2, 4, 6 make 6 / 2 + 1 = 4; even -1 gets Max 1.
TEST(HistoryAxes, GapAxisHasWholeStepsAboveTheLargestGap) {
  struct Case {
    int largest;
    int max, step;
  };
  // the field report: a largest gap of 1 showed "1, 0, 0, 0, 0"
  const Case cases[] = {{0, 1, 1},    {1, 2, 1},       {4, 5, 1},         {5, 6, 2},  {30, 40, 10},
                        {60, 80, 20}, {299, 300, 100}, {1800, 2000, 500}, {-1, 1, 1}, {86399, 100000, 20000}};
  for (const Case& k : cases) {
    const GapAxis axis = PlanGapAxis(k.largest);
    EXPECT_EQ(axis.Max, k.max) << k.largest;
    EXPECT_EQ(axis.Step, k.step) << k.largest;
    EXPECT_EQ(axis.TickCount, axis.Max / axis.Step + 1) << k.largest;
    EXPECT_LE(axis.TickCount, MaxGapTicks) << k.largest;
    EXPECT_GT(axis.Max, k.largest) << k.largest;
  }
}
