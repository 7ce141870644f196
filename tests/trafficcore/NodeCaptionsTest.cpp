// Captions of the device tree's totals and statistics children.
#include <gtest/gtest.h>

#include <cstring>

#include "traffic/core/NodeCaptions.h"
#include "toolkit/DateTime.h"

using namespace traffic;

namespace {
SensorStats Stats(int32_t count, int32_t dups, uint16_t maxGap, uint16_t minGap) {
  return {45000.0, count, dups, 0.0f, 0.0f, maxGap, minGap};
}
}  // namespace

TEST(StatsCaptions, GapsNeedTwoNonDuplicateReceptions) {
  struct Case {
    SensorStats stats;
    FourCaptions want;
  };
  const Case cases[] = {
      {Stats(0, 0, 0, 0), {"Count: 0", "Duplicates: 0", "Max Gap: (undefined)", "Min Gap: (undefined)"}},
      {Stats(1, 0, 0, 65535), {"Count: 1", "Duplicates: 0", "Max Gap: (undefined)", "Min Gap: (undefined)"}},
      // two receptions, one a duplicate: still no gap
      {Stats(2, 1, 0, 65535), {"Count: 2", "Duplicates: 1", "Max Gap: (undefined)", "Min Gap: (undefined)"}},
      // three with one duplicate: 3 - 1 = 2, gaps are real
      {Stats(3, 1, 30, 12), {"Count: 3", "Duplicates: 1", "Max Gap: 30", "Min Gap: 12"}},
      {Stats(100, 0, 65535, 65535), {"Count: 100", "Duplicates: 0", "Max Gap: 65535", "Min Gap: 65535"}},
      // damaged figures must not overflow the difference
      {Stats(INT32_MAX, INT32_MIN, 1, 1), {"Count: 2147483647", "Duplicates: -2147483648", "Max Gap: 1", "Min Gap: 1"}},
  };
  for (const Case& c : cases) EXPECT_EQ(StatsCaptions(c.stats), c.want) << c.want[0] << " " << c.want[1];
}

TEST(TotalsCaptions, LastActivityAndCounts) {
  const NodeTotals held{toolkit::EncodeDateTime(2024, 3, 5, 14, 7, 9), 4, 9, 123};
  EXPECT_EQ(TotalsCaptions(held), (FourCaptions{"Last Activitiy: 03/05 14:07:09", "Last 5 min. Count: 4",
                                                "Last 10 min. Count: 9", "Total Count: 123"}));
  // all readings expired: the total stays
  const NodeTotals expired{toolkit::NeverTime, 0, 0, 123};
  EXPECT_EQ(TotalsCaptions(expired), (FourCaptions{"Last Activitiy: (none)", "Last 5 min. Count: 0",
                                                   "Last 10 min. Count: 0", "Total Count: 123"}));
}

TEST(InitialCaptions, AsAddedBeforeTheFirstRefresh) {
  EXPECT_EQ(InitialTotalsCaptions(), (FourCaptions{"Last Activitiy: (none)", "Last 5 min. Count: 0",
                                                   "Last 10 min. Count: 0", "Total Count: 0"}));
  EXPECT_EQ(InitialStatsCaptions(), (FourCaptions{"Count", "Duplicates", "Max Gap", "Min Gap"}));
  // fresh totals with no reading look exactly like the initial children
  EXPECT_EQ(TotalsCaptions({toolkit::NeverTime, 0, 0, 0}), InitialTotalsCaptions());
}

TEST(NodeCaption, EntryNameCutAtNulOrThirtyThreeCharacters) {
  EntryRecord e{};
  std::memcpy(e.Name, "Hall\0junk", 9);
  EXPECT_EQ(EntryCaption(e), "Hall");
  std::memset(e.Name, 'x', sizeof e.Name);  // no NUL within the field
  EXPECT_EQ(EntryCaption(e), std::string(33, 'x'));
  RepeaterRecord r{};
  r.Id = 'K';
  EXPECT_EQ(RepeaterCaption(r), "K");
}
