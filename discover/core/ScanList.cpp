/*
 * Reads the [Scan List] lines of the settings into sweep ranges and collects a problem text for
 * each line it skips. Each line is first checked for a positive number key. The kept lines are
 * sorted by that number, then EntryRange reads each value as one address or as a first-last range.
 */
#include "discover/core/ScanList.h"

#include <algorithm>
#include <optional>

#include "discover/core/DiscoveryProtocol.h"
#include "toolkit/Text.h"

namespace discover {

namespace {

constexpr char RangeSeparator = '-';

struct Entry {
  int32_t Number = 0;
  std::string Line;
  std::string Value;
};

// Address of a list entry; none for a text that is no address (TextToIpv4 gives 0).
std::optional<uint32_t> EntryAddress(const std::string& text) {
  const uint32_t address = TextToIpv4(toolkit::Trim(text));
  if (address == 0) return std::nullopt;
  return address;
}

std::optional<SweepRange> EntryRange(const std::string& value) {
  // Without a dash, substr takes the whole value as one address.
  const std::size_t dash = value.find(RangeSeparator);
  const std::optional<uint32_t> first = EntryAddress(value.substr(0, dash));
  if (dash == std::string::npos) {
    if (!first) return std::nullopt;
    return InclusiveRange(*first, *first);
  }
  const std::optional<uint32_t> last = EntryAddress(value.substr(dash + 1));
  // A range whose end is below its start is refused; equal ends make a range of one address.
  if (!first || !last || *last < *first) return std::nullopt;
  return InclusiveRange(*first, *last);
}

std::string Skipped(const std::string& line, const std::string& why) {
  return "[" + std::string(ScanListSection) + "] " + line + " skipped: " + why;
}

}  // namespace

ScanList ReadScanList(const std::vector<std::string>& lines) {
  ScanList list;
  std::vector<Entry> entries;
  for (const std::string& line : lines) {
    const std::size_t equals = line.find('=');
    int32_t number = 0;
    if (equals == std::string::npos || !toolkit::TryStrToInt(toolkit::Trim(line.substr(0, equals)), number) ||
        number < 1) {
      list.Problems.push_back(Skipped(line, "keys are the numbers 1, 2, 3, ..."));
      continue;
    }
    entries.push_back({.Number = number, .Line = line, .Value = line.substr(equals + 1)});
  }
  // The sort is stable, so entries are used in key order and duplicate keys keep their file order.
  std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.Number < b.Number; });
  for (const Entry& entry : entries) {
    if (const std::optional<SweepRange> range = EntryRange(entry.Value)) {
      list.Ranges.push_back(*range);
    } else {
      list.Problems.push_back(Skipped(entry.Line,
                                      "give an IPv4 address such as 10.0.0.5 or a range such as "
                                      "10.0.0.5-10.0.0.20"));
    }
  }
  return list;
}

}  // namespace discover
