/*
 * Turns a DiscoveryActivity snapshot into the status line, and the counters of IgnoredReplies into
 * their summary, detail and unlisted-reply texts. DescribeActivity picks a sweep, multicast or
 * broadcast wording, and the helpers above it build the port, interval, range list, broadcast
 * targets and sweep progress pieces. IsSweep decides which modes probe address after address.
 */
#include "discover/core/DiscoveryActivity.h"

namespace discover {

namespace {

// At most this many ranges are named in the status line; the rest are only counted.
constexpr std::size_t RangesShown = 3;
constexpr int MsPerSecond = 1000;

std::string PortText(uint16_t port) { return " on UDP port " + std::to_string(port); }

// Whole seconds are shown in seconds, anything else in milliseconds: 2000 gives "2 s", 1500 gives
// "1500 ms" and 0 gives "0 s".
std::string DurationText(int ms) {
  if (ms % MsPerSecond == 0) return std::to_string(ms / MsPerSecond) + " s";
  return std::to_string(ms) + " ms";
}

// A zero or negative interval adds nothing, so the line shows no repeat period.
std::string EveryText(int intervalMs) { return intervalMs > 0 ? ", every " + DurationText(intervalMs) : ""; }

// Each shown range is preceded by a blank or a comma so the text can follow the mode name
// directly; with five ranges the first three are listed and " and 2 more" follows.
std::string RangesText(const std::vector<SweepRange>& ranges) {
  std::string text;
  for (std::size_t i = 0; i < ranges.size() && i < RangesShown; ++i) text += (i ? ", " : " ") + RangeText(ranges[i]);
  if (ranges.size() > RangesShown) text += " and " + std::to_string(ranges.size() - RangesShown) + " more";
  return text;
}

std::string BroadcastText(const std::vector<uint32_t>& broadcasts) {
  std::string text = BroadcastAddress;
  for (std::size_t i = 0; i < broadcasts.size(); ++i)
    text += (i + 1 == broadcasts.size() ? " and " : ", ") + Ipv4ToText(broadcasts[i]);
  return text;
}

// An empty sweep says so. Between rounds the line shows the total and the pause, and during a
// round the count probed so far and, when known, the address being probed.
std::string SweepProgress(const DiscoveryActivity& a) {
  if (a.Total == 0) return ": nothing to sweep";
  if (!a.Sweeping) {
    const std::string swept = std::to_string(a.Total) + (a.Total == 1 ? " address" : " addresses");
    return ": " + swept + " swept, pausing " + DurationText(a.IntervalMs);
  }
  std::string text = ": " + std::to_string(a.Probed) + " of " + std::to_string(a.Total);
  if (a.Current) text += ", at " + Ipv4ToText(*a.Current);
  return text;
}

}  // namespace

// Scan List counts as a sweep only with at least one entry; with none it repeats a broadcast like
// the other modes.
bool IsSweep(DiscoveryMode mode, bool scanListEmpty) {
  return mode == DiscoveryMode::ScanRange || mode == DiscoveryMode::ScanSubnet ||
         (mode == DiscoveryMode::ScanList && !scanListEmpty);
}

std::string DescribeActivity(const DiscoveryActivity& a) {
  const std::string mode = ModeName(a.Mode);
  // The Sweep flag, not the mode, chooses the sweep wording.
  if (a.Sweep) return mode + RangesText(a.Ranges) + PortText(a.Port) + SweepProgress(a);
  if (a.Mode == DiscoveryMode::Multicast)
    return mode + " to " + MulticastGroup + PortText(a.Port) + EveryText(a.IntervalMs);
  const std::string target = BroadcastText(a.Broadcasts) + PortText(a.Port) + EveryText(a.IntervalMs);
  // A Scan List activity that is no sweep sends broadcasts, so the line starts by saying the list
  // is empty.
  if (a.Mode == DiscoveryMode::ScanList) return "Scan List is empty: broadcast to " + target;
  return mode + " to " + target;
}

std::string NothingToSweep(DiscoveryMode mode, const std::string& fileName) {
  switch (mode) {
    case DiscoveryMode::ScanRange:
      return "Scan Range has no addresses to probe: set StartIPRange and EndIPRange in " + fileName +
             " (EndIPRange is the end mark, not probed itself).";
    case DiscoveryMode::ScanSubnet:
      return "Scan Subnet has no subnet to sweep: no network interface with an IPv4 address is up. Connect the "
             "cable to the device network, or use Scan Range.";
    // Broadcast, Multicast and Scan List get no text here.
    default: return "";
  }
}

std::string IgnoredText(const IgnoredReplies& ignored) { return "Ignored replies: " + std::to_string(ignored.Total()); }

std::string IgnoredDetail(const IgnoredReplies& ignored, const std::string& ignoredAddress) {
  return "from " + ignoredAddress + ": " + std::to_string(ignored.FromIgnoredAddress) +
         ", wrong header: " + std::to_string(ignored.BadHeader) +
         ", unreadable text: " + std::to_string(ignored.Unreadable);
}

// FromIgnoredAddress is not added, so only wrong headers and unreadable text produce a line, and
// the singular "reply" is used for exactly one.
std::string UnlistedRepliesText(const IgnoredReplies& ignored) {
  const uint64_t unlisted = ignored.BadHeader + ignored.Unreadable;
  if (unlisted == 0) return {};
  return std::to_string(unlisted) + (unlisted == 1 ? " reply" : " replies") +
         " could not be listed (wrong header: " + std::to_string(ignored.BadHeader) +
         ", unreadable text: " + std::to_string(ignored.Unreadable) + ")";
}

}  // namespace discover
