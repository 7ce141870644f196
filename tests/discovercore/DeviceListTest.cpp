// Discover's device list: one record per Mac, filtered by type.
#include <gtest/gtest.h>

#include "SampleDevice.h"
#include "discover/core/DeviceList.h"
#include "toolkit/Text.h"

using namespace discover;
using AddResult = DeviceList::AddResult;

TEST(DeviceList, MergesByMacAndFilters) {
  DeviceList list;
  DeviceList::Outcome added = list.Add(Device(1, "A"), 0);
  EXPECT_EQ(added.Result, AddResult::Added);
  EXPECT_EQ(added.Index, 0u);
  added = list.Add(Device(2, "B"), 0);
  EXPECT_EQ(added.Result, AddResult::Added);
  EXPECT_EQ(added.Index, 1u);
  const DeviceRecord again = Device(1, "B", "10.0.0.77");
  added = list.Add(again, 0);
  EXPECT_EQ(added.Result, AddResult::Merged);
  EXPECT_EQ(added.Index, 1u);
  EXPECT_EQ(toolkit::FieldText(list.At(1).RemoteIpAddress, AddressWidth), "10.0.0.77");  // the newer record wins
  EXPECT_EQ(list.Add(Device(1, "b"), 0).Result, AddResult::Added);                       // Mac compared with case
  EXPECT_EQ(list.Count(), 3u);
  // Two devices without a Mac are taken for one.
  EXPECT_EQ(list.Add(Device(1, ""), 0).Result, AddResult::Added);
  EXPECT_EQ(list.Add(Device(3, ""), 0).Result, AddResult::Merged);
  EXPECT_EQ(list.Count(), 4u);

  DeviceList filtered;
  EXPECT_EQ(filtered.Add(Device(1, "A"), 2).Result, AddResult::Ignored);
  EXPECT_EQ(filtered.Add(Device(2, "A"), 2).Result, AddResult::Added);
  EXPECT_EQ(filtered.Add(Device(2, "C"), DeviceList::NoType).Result, AddResult::Ignored);  // typed filter text
  EXPECT_EQ(filtered.Count(), 1u);
}

TEST(DeviceList, LastSeenFollowsEveryReplyAndSilenceIsThreePeriods) {
  const toolkit::DateTime t0 = 45000.0, second = 1.0 / toolkit::SecondsPerDay;
  DeviceList list;
  list.Add(Device(1, "A"), DeviceList::AllTypes, t0);
  list.Add(Device(1, "B"), DeviceList::AllTypes, t0 + 2 * second);
  list.Add(Device(1, "A"), DeviceList::AllTypes, t0 + 9 * second);
  EXPECT_EQ(list.LastSeen(0), t0 + 9 * second);
  EXPECT_EQ(list.LastSeen(1), t0 + 2 * second);
  // Requests every 5 s: silent from 15 s on.
  EXPECT_FALSE(IsSilent(t0, t0 + 14.9 * second, 5000));
  EXPECT_TRUE(IsSilent(t0, t0 + 15 * second, 5000));
  EXPECT_FALSE(IsSilent(toolkit::NeverTime, t0, 5000));
  EXPECT_FALSE(IsSilent(t0, t0 + 100 * second, 0));  // no period known: never silent
}
