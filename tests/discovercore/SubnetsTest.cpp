// The machine's subnets: directed broadcast addresses and the Scan Subnet sweep with its
// cap per subnet.
#include <gtest/gtest.h>

#include "discover/core/DiscoveryProtocol.h"
#include "discover/core/Subnets.h"

using namespace discover;

namespace {

// CanBroadcast keeps its default here; only the tun1 entry in the first test sets it to false.
LocalInterface If(const char* name, const char* address, int prefix) {
  return {.Name = name, .Address = TextToIpv4(address), .PrefixLength = prefix};
}

std::vector<std::string> Texts(const std::vector<uint32_t>& addresses) {
  std::vector<std::string> texts;
  for (uint32_t a : addresses) texts.push_back(Ipv4ToText(a));
  return texts;
}

std::vector<std::string> Texts(const std::vector<SweepRange>& ranges) {
  std::vector<std::string> texts;
  for (const SweepRange& r : ranges)
    texts.push_back(Ipv4ToText(r.Start) + ".." + Ipv4ToText(static_cast<uint32_t>(r.EndMark)) + " (" +
                    std::to_string(ProbeCount(r)) + ")");
  return texts;
}

}  // namespace

TEST(Subnets, DirectedBroadcastOncePerSubnet) {
  const std::vector<LocalInterface> interfaces = {
      If("eth0", "192.168.1.20", 24),
      If("wlan0", "10.0.5.9", 16),
      If("eth1", "192.168.1.21", 24),  // same subnet as eth0
      If("tun0", "10.8.0.2", 32),      // point to point: no broadcast
      If("ptp", "10.9.0.1", 31),
      If("odd", "172.16.0.1", 0),
      If("eth2", "172.16.8.1", 30),
      {.Name = "tun1", .Address = TextToIpv4("10.10.0.6"), .PrefixLength = 24, .CanBroadcast = false}};
  EXPECT_EQ(Texts(DirectedBroadcasts(interfaces)),
            (std::vector<std::string>{"192.168.1.255", "10.0.255.255", "172.16.8.3"}));
  EXPECT_TRUE(DirectedBroadcasts({}).empty());
}

TEST(Subnets, SweepFromNetworkPlusOneToTheBroadcastEndMark) {
  struct Case {
    std::vector<LocalInterface> interfaces;
    uint32_t limit;
    std::vector<std::string> ranges;
    std::size_t capped;
  } cases[] = {
      {{If("eth0", "192.168.1.20", 24)}, 1024, {"192.168.1.1..192.168.1.255 (254)"}, 0},
      {{If("eth0", "10.1.2.3", 22)}, 1024, {"10.1.0.1..10.1.3.255 (1019)"}, 0},
      {{If("eth0", "10.1.2.3", 28), If("eth1", "10.1.2.4", 28)}, 1024, {"10.1.2.1..10.1.2.15 (14)"}, 0},
      {{If("eth0", "172.16.8.1", 30), If("tun0", "10.8.0.2", 32)}, 1024, {"172.16.8.1..172.16.8.3 (2)"}, 0},
      // Larger than the limit: the block of limit addresses that holds the own address.
      {{If("wlan0", "10.0.5.9", 16)}, 1024, {"10.0.4.1..10.0.8.1 (1020)"}, 1},
      {{If("wlan0", "10.0.0.1", 16)}, 1024, {"10.0.0.1..10.0.4.1 (1020)"}, 1},
      {{If("wlan0", "10.0.255.200", 16)}, 1024, {"10.0.251.255..10.0.255.255 (1020)"}, 1},
      {{If("eth0", "192.168.1.20", 24)}, 100, {"192.168.1.1..192.168.1.101 (100)"}, 1},
      {{If("eth0", "192.168.1.220", 24)}, 100, {"192.168.1.155..192.168.1.255 (100)"}, 1},
      {{If("eth0", "192.168.1.20", 24)}, 0, {"192.168.1.1..192.168.1.255 (254)"}, 0},  // 0: the default
      {{}, 1024, {}, 0},
  };
  // Each case compares the planned ranges and the number of capped notes. The first expected range
  // labels a failure, with an empty label for the case without interfaces.
  for (const Case& c : cases) {
    const SubnetSweep plan = PlanSubnetSweep(c.interfaces, c.limit);
    EXPECT_EQ(Texts(plan.Ranges), c.ranges) << (c.ranges.empty() ? "" : c.ranges[0]);
    EXPECT_EQ(plan.Capped.size(), c.capped) << (c.ranges.empty() ? "" : c.ranges[0]);
  }
  const SubnetSweep capped = PlanSubnetSweep({If("wlan0", "10.0.5.9", 16)}, 1024);
  // The note names the interface, the swept span and the limit against the 65534 host addresses of
  // the /16 (65536 less network and broadcast). It also names the setting that changes the limit.
  EXPECT_EQ(capped.Capped[0],
            "wlan0: 10.0.4.1 - 10.0.7.255 swept, 1024 of the 65534 addresses of 10.0.0.0/16 (ScanSubnetLimit in the "
            "settings)");
}
