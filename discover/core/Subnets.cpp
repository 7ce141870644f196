/*
 * Works out subnet masks, directed broadcast addresses and capped sweep ranges from each
 * interface's address and prefix length. Both DirectedBroadcasts and PlanSubnetSweep skip
 * interfaces whose prefix lies outside 0..MaxSubnetPrefix, keep interface order and drop repeats
 * by a linear search. PlanSubnetSweep also writes a line for each range narrower than its subnet.
 */
#include "discover/core/Subnets.h"

#include <algorithm>

#include "discover/core/DiscoveryProtocol.h"

namespace discover {

namespace {

constexpr int AddressBits = 32;

bool HasSubnet(const LocalInterface& i) { return i.PrefixLength >= 0 && i.PrefixLength <= MaxSubnetPrefix; }

uint32_t BroadcastOf(const LocalInterface& i) { return i.Address | ~SubnetMask(i.PrefixLength); }

}  // namespace

uint32_t SubnetMask(int prefixLength) {
  // Shifting a 32-bit value by 32 is undefined, so both ends are answered before the shift.
  if (prefixLength <= 0) return 0;
  if (prefixLength >= AddressBits) return 0xFFFFFFFFu;
  // For /24: 1u << 8 is 256, minus 1 is 0xFF, inverted 0xFFFFFF00.
  return ~((1u << (AddressBits - prefixLength)) - 1);
}

std::vector<uint32_t> DirectedBroadcasts(const std::vector<LocalInterface>& interfaces) {
  std::vector<uint32_t> addresses;
  for (const LocalInterface& i : interfaces) {
    if (!i.CanBroadcast || !HasSubnet(i) || i.PrefixLength == 0) continue;  // /0: the limited broadcast
    const uint32_t broadcast = BroadcastOf(i);
    if (std::find(addresses.begin(), addresses.end(), broadcast) == addresses.end()) addresses.push_back(broadcast);
  }
  return addresses;
}

SubnetSweep PlanSubnetSweep(const std::vector<LocalInterface>& interfaces, uint32_t limit) {
  if (limit == 0) limit = DefaultSubnetLimit;
  SubnetSweep plan;
  for (const LocalInterface& i : interfaces) {
    if (!HasSubnet(i)) continue;
    // Held in 64 bits so that start + limit cannot wrap past the last address.
    const uint64_t network = i.Address & SubnetMask(i.PrefixLength);
    const uint64_t broadcast = BroadcastOf(i);
    uint64_t start = network + 1, endMark = broadcast;
    if (endMark - start > limit) {
      // The block of limit addresses that holds the interface's own address, moved
      // down when it would pass the broadcast address.
      const uint64_t own = std::max<uint64_t>(i.Address, start);
      // With limit 1024 on a /16 whose own offset is 1287, start moves from offset 1 to 1025 and
      // the end mark becomes 2049.
      start += (own - start) / limit * limit;
      endMark = std::min<uint64_t>(start + limit, broadcast);
      start = endMark - limit;
    }
    const SweepRange range{.Start = static_cast<uint32_t>(start), .EndMark = endMark};
    if (std::find(plan.Ranges.begin(), plan.Ranges.end(), range) != plan.Ranges.end()) continue;
    plan.Ranges.push_back(range);
    if (endMark - start == broadcast - network - 1) continue;
    plan.Capped.push_back(i.Name + ": " + RangeText(range) + " swept, " + std::to_string(limit) + " of the " +
                          std::to_string(broadcast - network - 1) + " addresses of " +
                          Ipv4ToText(static_cast<uint32_t>(network)) + "/" + std::to_string(i.PrefixLength) +
                          " (ScanSubnetLimit in the settings)");
  }
  return plan;
}

}  // namespace discover
