#pragma once
// Discover's own device list: one record per Mac, in order of arrival.
#include <cstddef>
#include <vector>

#include "discover/core/DeviceRecord.h"

namespace discover {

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
  // whose Mac text equals a stored one overwrites it (Merged).
  Outcome Add(const DeviceRecord& record, int filterIndex = AllTypes);
  void Clear() { records_.clear(); }
  std::size_t Count() const { return records_.size(); }
  const DeviceRecord& At(std::size_t index) const { return records_.at(index); }

 private:
  std::vector<DeviceRecord> records_;
};

}  // namespace discover
