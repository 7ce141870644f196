#pragma once
// The machine's own subnets as discovery sees them: the directed broadcast address of
// each, and the sweep over each one's hosts that "Scan Subnet" makes, capped per subnet.
// The interfaces themselves are listed by the program; the arithmetic is here.
#include <cstdint>
#include <string>
#include <vector>

#include "discover/core/AddressSweep.h"

namespace discover {

// One IPv4 address of an interface that is up and not a loopback.
struct LocalInterface {
  std::string Name;  // "eth0"
  uint32_t Address = 0;
  int PrefixLength = 0;      // 24 for 255.255.255.0
  bool CanBroadcast = true;  // false for point-to-point links such as a VPN tunnel
};

// Addresses swept per subnet unless the settings say otherwise: a /22 takes about 10 s.
constexpr uint32_t DefaultSubnetLimit = 1024;
// Subnets this small have no broadcast address and no hosts to sweep (point to point).
constexpr int MaxSubnetPrefix = 30;

uint32_t SubnetMask(int prefixLength);

// The directed broadcast address of every interface's subnet, in interface order, each
// once; none for an interface that cannot broadcast.
std::vector<uint32_t> DirectedBroadcasts(const std::vector<LocalInterface>& interfaces);

struct SubnetSweep {
  std::vector<SweepRange> Ranges;  // per subnet, in interface order, each once
  // One line per subnet larger than the limit: which part of it is swept.
  std::vector<std::string> Capped;
};

// Each subnet from network + 1 up to its broadcast address, the end mark. A subnet of
// more than limit addresses is swept only in the block of limit addresses that holds the
// interface's own address.
SubnetSweep PlanSubnetSweep(const std::vector<LocalInterface>& interfaces, uint32_t limit);

}  // namespace discover
