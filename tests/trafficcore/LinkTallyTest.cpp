// Per-link counts of lines by what became of them, and the lines per second now.
#include <gtest/gtest.h>

#include "traffic/core/LinkTally.h"

using namespace traffic;

namespace {
constexpr double Second = 1.0 / toolkit::SecondsPerDay;
const toolkit::DateTime Opened = toolkit::EncodeDateTime(2026, 12, 16, 10, 0, 0);

TEST(LinkTally, CountsEachOutcomeSinceTheLinkOpened) {
  LinkTally tally(Opened);
  for (DecodeResult o : {DecodeResult::Accepted, DecodeResult::Accepted, DecodeResult::Malformed,
                         DecodeResult::CheckFailed, DecodeResult::Accepted})
    tally.Count(o, Opened + 0.5 * Second);
  EXPECT_EQ(tally.Lines(), 5u);
  EXPECT_EQ(tally.Accepted(), 3u);
  EXPECT_EQ(tally.Malformed(), 1u);
  EXPECT_EQ(tally.CheckFailed(), 1u);
}

// Ten lines a second for a minute, then silence: the rate follows within RateSeconds.
TEST(LinkTally, RateIsTheMeanOfTheLastWholeSeconds) {
  LinkTally tally(Opened);
  EXPECT_EQ(tally.LinesPerSecond(Opened), 0.0);
  for (int s = 0; s < 60; ++s)
    for (int i = 0; i < 10; ++i) tally.Count(DecodeResult::Accepted, Opened + (s + i / 10.0) * Second);
  EXPECT_DOUBLE_EQ(tally.LinesPerSecond(Opened + 60.2 * Second), 10.0);
  // Two seconds into the silence, three of the five seconds still held lines.
  EXPECT_DOUBLE_EQ(tally.LinesPerSecond(Opened + 62.2 * Second), 6.0);
  EXPECT_DOUBLE_EQ(tally.LinesPerSecond(Opened + 65.2 * Second), 0.0);
  // Long after, slots that held old seconds are not mistaken for new ones.
  EXPECT_DOUBLE_EQ(tally.LinesPerSecond(Opened + 3600.2 * Second), 0.0);
}

TEST(LinkTally, AYoungLinksRateIsTakenOverItsAge) {
  LinkTally tally(Opened);
  for (int i = 0; i < 8; ++i) tally.Count(DecodeResult::Malformed, Opened + (i / 4.0) * Second);
  EXPECT_DOUBLE_EQ(tally.LinesPerSecond(Opened + 2.5 * Second), 4.0);  // 8 lines in 2 s
}
}  // namespace
