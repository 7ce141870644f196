// The waits before a lost or refused link is tried again.
#include <gtest/gtest.h>

#include <vector>

#include "traffic/core/ReconnectSchedule.h"

using namespace traffic;

namespace {
// Calls NextDelaySec count times on one schedule, so each delay follows from the calls before it,
// and the vector keeps them in call order.
std::vector<int> Delays(ReconnectSchedule& schedule, int count) {
  std::vector<int> delays;
  for (int i = 0; i < count; ++i) delays.push_back(schedule.NextDelaySec());
  return delays;
}

TEST(ReconnectSchedule, DoublesUpToFiveMinutes) {
  struct Case {
    int first;
    std::vector<int> delays;
  };
  // Each wait doubles the last and is held at 300 seconds: from 5 the doubling reaches 160, whose
  // double 320 becomes 300, and every later wait stays 300.
  const Case cases[] = {
      {5, {5, 10, 20, 40, 80, 160, 300, 300}},
      {1, {1, 2, 4, 8, 16, 32, 64, 128}},
      {200, {200, 300, 300}},
      {300, {300, 300}},
      {3600, {300, 300}},  // a first wait above the cap is capped too
  };
  for (const Case& c : cases) {
    ReconnectSchedule schedule(c.first);
    EXPECT_TRUE(schedule.Enabled()) << c.first;
    EXPECT_EQ(Delays(schedule, static_cast<int>(c.delays.size())), c.delays) << c.first;
  }
}

TEST(ReconnectSchedule, ZeroOrLessIsOff) {
  for (int first : {0, -5}) {
    ReconnectSchedule schedule(first);
    EXPECT_FALSE(schedule.Enabled());
    EXPECT_EQ(schedule.NextDelaySec(), 0);
  }
}

TEST(ReconnectSchedule, ALinkThatCameUpStartsOverAtTheFirstDelay) {
  ReconnectSchedule schedule(10);
  EXPECT_EQ(Delays(schedule, 3), (std::vector<int>{10, 20, 40}));
  // Reset makes the next delay the first one again, as after a link came up.
  schedule.Reset();
  EXPECT_EQ(Delays(schedule, 2), (std::vector<int>{10, 20}));
}
}  // namespace
