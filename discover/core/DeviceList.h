#pragma once
// Discover's own device list: one record per Mac, in order of arrival, each with the
// time its device was last heard.
#include <cstddef>
#include <vector>

#include "discover/core/DeviceRecord.h"
#include "toolkit/DateTime.h"

namespace discover {

// A device that has not answered for this many request periods is shown as silent.
constexpr int SilentPeriods = 3;

// True when lastSeen lies SilentPeriods request periods or more before now.
bool IsSilent(toolkit::DateTime lastSeen, toolkit::DateTime now, int requestPeriodMs);

class DeviceList {
 public:
  // Type filter indexes besides the type codes themselves.
  static constexpr int AllTypes = 0;
  static constexpr int NoType = -1;  // text of the user's own: no type chosen

  enum class AddResult { Ignored, Merged, Added };
  struct Outcome {
    AddResult Result = AddResult::Ignored;
    std::size_t Index = 0;  // the stored record's position, for Merged and Added
  };

  // filterIndex AllTypes takes every type, n only type code n, NoType nothing. A record
  // whose Mac text equals a stored one overwrites it (Merged). seen: when it arrived.
  Outcome Add(const DeviceRecord& record, int filterIndex = AllTypes, toolkit::DateTime seen = toolkit::NeverTime);
  void Clear() { entries_.clear(); }
  std::size_t Count() const { return entries_.size(); }
  const DeviceRecord& At(std::size_t index) const { return entries_.at(index).Record; }
  toolkit::DateTime LastSeen(std::size_t index) const { return entries_.at(index).LastSeen; }

 private:
  struct Entry {
    DeviceRecord Record;
    toolkit::DateTime LastSeen = toolkit::NeverTime;
  };
  std::vector<Entry> entries_;
};

}  // namespace discover
