#include "discover/core/DeviceList.h"

#include <string>

#include "toolkit/Text.h"

namespace discover {

DeviceList::Outcome DeviceList::Add(const DeviceRecord& record, int filterIndex) {
  if (filterIndex != AllTypes && filterIndex != static_cast<int>(record.Type)) return {};
  const std::string mac = toolkit::FieldText(record.MacAddress, MacAddressWidth);
  for (std::size_t i = 0; i < records_.size(); ++i) {
    if (toolkit::FieldText(records_[i].MacAddress, MacAddressWidth) != mac) continue;
    records_[i] = record;
    return {.Result = AddResult::Merged, .Index = i};
  }
  records_.push_back(record);
  return {.Result = AddResult::Added, .Index = records_.size() - 1};
}

}  // namespace discover
