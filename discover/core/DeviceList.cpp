/*
 * Keeps discovered devices keyed by their Mac text and decides when a device has gone quiet.
 */
#include "discover/core/DeviceList.h"

#include <string>

#include "discover/core/ElapsedMs.h"
#include "toolkit/Text.h"

namespace discover {

bool IsSilent(toolkit::DateTime lastSeen, toolkit::DateTime now, int requestPeriodMs) {
  // A device never heard, or a request period of 0 or less, is never silent.
  if (lastSeen == toolkit::NeverTime || requestPeriodMs <= 0) return false;
  // Example: with a 2000 ms period, a device is silent once 6000 ms have passed since it was last
  // seen.
  return ElapsedMs(lastSeen, now) >= static_cast<long long>(SilentPeriods) * requestPeriodMs;
}

DeviceList::Outcome DeviceList::Add(const DeviceRecord& record, int filterIndex, toolkit::DateTime seen) {
  if (filterIndex != AllTypes && filterIndex != static_cast<int>(record.Type)) return {};
  const std::string mac = toolkit::FieldText(record.MacAddress, MacAddressWidth);
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    // A match replaces the whole stored record and its time but keeps its position in the list.
    if (toolkit::FieldText(entries_[i].Record.MacAddress, MacAddressWidth) != mac) continue;
    entries_[i] = {.Record = record, .LastSeen = seen};
    return {.Result = AddResult::Merged, .Index = i};
  }
  entries_.push_back({.Record = record, .LastSeen = seen});
  return {.Result = AddResult::Added, .Index = entries_.size() - 1};
}

}  // namespace discover
