#pragma once
// What discovery is doing, as the window's status line tells it: the mode, the port,
// where the requests go, how far a sweep has come, and the replies that were ignored.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "discover/core/AddressSweep.h"
#include "discover/core/DiscoveryProtocol.h"

namespace discover {

// Scan Range, Scan Subnet, and Scan List with a list, probe address after address; the
// other modes repeat one request.
bool IsSweep(DiscoveryMode mode, bool scanListEmpty);

struct DiscoveryActivity {
  DiscoveryMode Mode = DiscoveryMode::Broadcast;
  uint16_t Port = DefaultDiscoveryPort;
  int IntervalMs = 0;
  bool Sweep = false;
  // Sweeps: the ranges, and where this round is (Sweeping false: the pause after it).
  std::vector<SweepRange> Ranges{};
  bool Sweeping = false;
  uint64_t Probed = 0;
  uint64_t Total = 0;
  std::optional<uint32_t> Current{};
  // Broadcasts: the directed broadcast addresses sent to besides 255.255.255.255.
  std::vector<uint32_t> Broadcasts{};
};

// One line, e.g. "Scan Range 127.0.0.2 - 127.0.0.6 on UDP port 6767: 3 of 5, at 127.0.0.4".
std::string DescribeActivity(const DiscoveryActivity& activity);

// Why a sweep mode has nothing to probe, and what to do; fileName: the settings file.
std::string NothingToSweep(DiscoveryMode mode, const std::string& fileName);

struct IgnoredReplies {
  uint64_t FromIgnoredAddress = 0;  // the address no reply is taken from
  uint64_t BadHeader = 0;           // not a discovery reply
  uint64_t Unreadable = 0;          // a reply whose text is no "DISC" document
  uint64_t Total() const { return FromIgnoredAddress + BadHeader + Unreadable; }
};

// "Ignored replies: 3" and the detail "from 192.168.1.51: 0, wrong header: 2, unreadable: 1".
std::string IgnoredText(const IgnoredReplies& ignored);
std::string IgnoredDetail(const IgnoredReplies& ignored, const std::string& ignoredAddress);
// "2 replies could not be listed (wrong header: 1, unreadable text: 1)": answers that
// reached the program and went unlisted for a fault of their own; empty when none did
// (replies from the ignored address are left out on purpose).
std::string UnlistedRepliesText(const IgnoredReplies& ignored);

}  // namespace discover
