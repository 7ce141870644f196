// The status line's account of what discovery does.
#include <gtest/gtest.h>

#include "discover/core/DiscoveryActivity.h"

using namespace discover;

namespace {

// Turns dotted text into the 32-bit address the activity fields hold.
uint32_t A(const char* text) { return TextToIpv4(text); }

}  // namespace

TEST(DiscoveryActivity, EachModeSaysWhereItsRequestsGo) {
  DiscoveryActivity broadcast{.Mode = DiscoveryMode::Broadcast, .Port = 6767, .IntervalMs = 5000};
  EXPECT_EQ(DescribeActivity(broadcast), "Broadcast to 255.255.255.255 on UDP port 6767, every 5 s");
  broadcast.Broadcasts = {A("10.77.0.255"), A("10.78.15.255")};
  EXPECT_EQ(DescribeActivity(broadcast),
            "Broadcast to 255.255.255.255, 10.77.0.255 and 10.78.15.255 on UDP port 6767, every 5 s");
  EXPECT_EQ(DescribeActivity({.Mode = DiscoveryMode::Multicast, .Port = 7000, .IntervalMs = 5000}),
            "Multicast to 224.255.255.255 on UDP port 7000, every 5 s");
  // An empty Scan List falls back to broadcasting, and the text says so.
  EXPECT_EQ(DescribeActivity({.Mode = DiscoveryMode::ScanList, .Port = 6767, .IntervalMs = 5000}),
            "Scan List is empty: broadcast to 255.255.255.255 on UDP port 6767, every 5 s");

  DiscoveryActivity sweep{.Mode = DiscoveryMode::ScanRange,
                          .Port = 6767,
                          .IntervalMs = 5000,
                          .Sweep = true,
                          .Ranges = {{.Start = A("127.0.0.2"), .EndMark = A("127.0.0.7")}},
                          .Sweeping = true,
                          .Probed = 3,
                          .Total = 5,
                          .Current = A("127.0.0.4")};
  EXPECT_EQ(DescribeActivity(sweep), "Scan Range 127.0.0.2 - 127.0.0.6 on UDP port 6767: 3 of 5, at 127.0.0.4");
  // Between sweeps the text gives the number swept and the pause instead of the progress.
  sweep.Sweeping = false;
  EXPECT_EQ(DescribeActivity(sweep),
            "Scan Range 127.0.0.2 - 127.0.0.6 on UDP port 6767: 5 addresses swept, pausing 5 s");
  sweep.Mode = DiscoveryMode::ScanList;
  // A one-address range shows as one address and longer ranges as "first - last". Only three
  // ranges are named, and the fourth is counted as "and 1 more".
  sweep.Ranges = {InclusiveRange(A("10.0.0.5"), A("10.0.0.5")), InclusiveRange(A("10.0.0.7"), A("10.0.0.9")),
                  InclusiveRange(A("10.0.1.1"), A("10.0.1.1")), InclusiveRange(A("10.0.2.1"), A("10.0.2.1"))};
  EXPECT_EQ(DescribeActivity(sweep),
            "Scan List 10.0.0.5, 10.0.0.7 - 10.0.0.9, 10.0.1.1 and 1 more on UDP port 6767: 5 addresses swept, "
            "pausing 5 s");
  EXPECT_EQ(DescribeActivity({.Mode = DiscoveryMode::ScanSubnet, .Port = 6767, .IntervalMs = 5000, .Sweep = true}),
            "Scan Subnet on UDP port 6767: nothing to sweep");
}

TEST(DiscoveryActivity, IgnoredReplies) {
  // IgnoredText adds all three counts, 1 + 2 + 3 = 6. UnlistedRepliesText leaves out replies from
  // the ignored address (2 + 3 = 5), uses "reply" for one, and is empty when only such replies
  // were ignored.
  const IgnoredReplies ignored{.FromIgnoredAddress = 1, .BadHeader = 2, .Unreadable = 3};
  EXPECT_EQ(IgnoredText(ignored), "Ignored replies: 6");
  EXPECT_EQ(IgnoredDetail(ignored, "192.168.1.51"), "from 192.168.1.51: 1, wrong header: 2, unreadable text: 3");
  EXPECT_EQ(UnlistedRepliesText(ignored), "5 replies could not be listed (wrong header: 2, unreadable text: 3)");
  EXPECT_EQ(UnlistedRepliesText({.Unreadable = 1}),
            "1 reply could not be listed (wrong header: 0, unreadable text: 1)");
  EXPECT_EQ(UnlistedRepliesText({.FromIgnoredAddress = 4}), "");
  EXPECT_TRUE(IsSweep(DiscoveryMode::ScanList, false));
  EXPECT_FALSE(IsSweep(DiscoveryMode::ScanList, true));
  EXPECT_FALSE(IsSweep(DiscoveryMode::Broadcast, false));
}
