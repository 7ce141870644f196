// A failure that repeats is written once, then at most once a minute with its count.
#include <gtest/gtest.h>

#include "discover/core/RepeatedFailure.h"

using namespace discover;

TEST(RepeatedFailure, FirstAtOnceThenOnceAMinuteWithTheCount) {
  const toolkit::DateTime start = toolkit::EncodeDateTime(2026, 3, 14, 13, 5, 9);
  const auto at = [&](double seconds) { return start + seconds / toolkit::SecondsPerDay; };
  RepeatedFailure failure;
  EXPECT_EQ(failure.Note("Cannot send to 10.0.0.1", at(0)), "Cannot send to 10.0.0.1");
  // A sweep fails 100 times a second: nothing more for a minute.
  for (int i = 1; i < 6000; ++i) EXPECT_FALSE(failure.Note("Cannot send to 10.0.0.2", at(i / 100.0))) << i;
  EXPECT_FALSE(failure.Flush(at(59.5)));
  EXPECT_EQ(failure.Note("Cannot send to 10.0.0.3", at(60)),
            "Cannot send to 10.0.0.3 (6000 failures like it since 13:05:09)");
  EXPECT_EQ(failure.Count(), 6001u);
  EXPECT_EQ(failure.FirstAt(), at(0));
  // Failures that stop are written once their minute is over.
  EXPECT_FALSE(failure.Note("Cannot send to 10.0.0.4", at(61)));
  EXPECT_FALSE(failure.Flush(at(100)));
  EXPECT_EQ(failure.Flush(at(120)), "Cannot send to 10.0.0.4 (1 failure like it since 13:06:09)");
  EXPECT_FALSE(failure.Flush(at(500)));
  // After a quiet minute a failure is written as it is; what is left when the run ends
  // is written at once.
  EXPECT_EQ(failure.Note("Cannot send to 10.0.0.5", at(500)), "Cannot send to 10.0.0.5");
  EXPECT_FALSE(failure.Note("Cannot send to 10.0.0.6", at(501)));
  EXPECT_EQ(failure.Rest(at(502)), "Cannot send to 10.0.0.6 (1 failure like it since 13:13:29)");
  EXPECT_FALSE(failure.Rest(at(503)));
  failure.Clear();
  EXPECT_EQ(failure.Count(), 0u);
  EXPECT_EQ(failure.Note("again", at(600)), "again");
}
