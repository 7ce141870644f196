#include "discover/core/AddressSweep.h"

#include "discover/core/DiscoveryProtocol.h"

namespace discover {

namespace {

constexpr uint64_t HostOctetMask = 0xFF;
constexpr uint64_t HostsPerOctet = 0x100;

bool IsHostZero(uint64_t address) { return (address & HostOctetMask) == 0; }

// Whether the sweep from range.Start visits address and probes it.
bool Probes(const SweepRange& range, uint64_t address) {
  const bool visited = address == range.Start || (address > range.Start && !IsHostZero(address));
  return visited && NextSweepAddress(address) <= range.EndMark;
}

}  // namespace

uint64_t NextSweepAddress(uint64_t address) {
  ++address;
  if (IsHostZero(address)) ++address;
  return address;
}

uint64_t ProbeCount(const SweepRange& range) {
  const uint64_t start = range.Start, end = range.EndMark;
  if (NextSweepAddress(start) > end) return 0;
  // The start, then the addresses strictly between start and end mark that are not
  // host number 0 ...
  const uint64_t between = end - start - 1;
  const uint64_t hostZeros = (end - 1) / HostsPerOctet - start / HostsPerOctet;
  uint64_t count = 1 + between - hostZeros;
  // ... except a .255 right below an end mark of host number 0: the address after it
  // is beyond the end mark.
  if (IsHostZero(end) && end - 1 > start) --count;
  return count;
}

std::optional<uint32_t> LastProbe(const SweepRange& range) {
  if (ProbeCount(range) == 0) return std::nullopt;
  // Host number 0 and the .255 below it make a gap of at most two.
  for (uint64_t back = 1; back <= 3 && back <= range.EndMark; ++back) {
    const uint64_t address = range.EndMark - back;
    if (address < range.Start) break;
    if (Probes(range, address)) return static_cast<uint32_t>(address);
  }
  return range.Start;
}

SweepRange InclusiveRange(uint32_t first, uint32_t last) {
  return {.Start = first, .EndMark = last < first ? first : NextSweepAddress(last)};
}

std::string RangeText(const SweepRange& range) {
  const std::optional<uint32_t> last = LastProbe(range);
  if (!last || *last == range.Start) return Ipv4ToText(range.Start);
  return Ipv4ToText(range.Start) + " - " + Ipv4ToText(*last);
}

AddressSweep::AddressSweep(std::vector<SweepRange> ranges) : ranges_(std::move(ranges)) {
  for (const SweepRange& range : ranges_) total_ += ProbeCount(range);
  Restart();
}

void AddressSweep::Restart() {
  range_ = 0;
  next_ = ranges_.empty() ? 0 : ranges_.front().Start;
  probed_ = 0;
  current_.reset();
}

std::optional<uint32_t> AddressSweep::Next() {
  while (range_ < ranges_.size()) {
    const SweepRange& range = ranges_[range_];
    const uint64_t candidate = next_;
    const uint64_t after = NextSweepAddress(candidate);
    if (after <= range.EndMark) {
      next_ = after;
      ++probed_;
      current_ = static_cast<uint32_t>(candidate);
      return current_;
    }
    ++range_;
    if (range_ < ranges_.size()) next_ = ranges_[range_].Start;
  }
  Restart();
  return std::nullopt;
}

}  // namespace discover
