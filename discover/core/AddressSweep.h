#pragma once
// A sweep over ranges of IPv4 addresses, one probe at a time: from a range's start
// upwards, host number 0 skipped, up to the range's end mark, which is never probed.
// End marks are 64 bits wide so that a range can end at the top of the address space.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace discover {

struct SweepRange {
  uint32_t Start = 0;
  uint64_t EndMark = 0;
  bool operator==(const SweepRange&) const = default;
};

// The address a sweep visits after address: one up, and one more when that one's host
// number (lowest octet) is 0.
uint64_t NextSweepAddress(uint64_t address);
// Addresses the range probes: its start and every later address but host number 0,
// each as long as the address after it does not pass the end mark.
uint64_t ProbeCount(const SweepRange& range);
// The last address the range probes; none when it probes none.
std::optional<uint32_t> LastProbe(const SweepRange& range);
// The range that probes first, last and the addresses between them.
SweepRange InclusiveRange(uint32_t first, uint32_t last);
// "10.0.0.5" for a range of one address, else "first - last" of what it probes.
std::string RangeText(const SweepRange& range);

class AddressSweep {
 public:
  AddressSweep() = default;
  explicit AddressSweep(std::vector<SweepRange> ranges);

  // The next address of this round, range after range; none once the round is over,
  // and the call after that begins the next round.
  std::optional<uint32_t> Next();
  // The round begins again at the first address.
  void Restart();

  const std::vector<SweepRange>& Ranges() const { return ranges_; }
  uint64_t Total() const { return total_; }    // probes per round
  uint64_t Probed() const { return probed_; }  // probes of this round so far
  // The address probed last in this round; none before the first.
  std::optional<uint32_t> Current() const { return current_; }

 private:
  std::vector<SweepRange> ranges_;
  std::size_t range_ = 0;
  uint64_t next_ = 0;  // next candidate inside ranges_[range_]
  uint64_t probed_ = 0;
  uint64_t total_ = 0;
  std::optional<uint32_t> current_;
};

}  // namespace discover
