#pragma once
// How a device record is shown: the device list row, the twelve rows of the properties
// window, and the listing mode's CSV lines built from those same texts.
#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "DiscProtocol.h"

// Type abbreviation, ID, Mac, IP: the "Type", "Name", "Serial No", "IP Address" columns.
constexpr int DeviceColumnCount = 4;
std::array<std::string, DeviceColumnCount> DeviceRowTexts(const TDeviceRec& rec);

constexpr int PropertyCount = 12;
// "Type:", "Name:", "Id:", ... "Version:" as the properties window labels its rows.
extern const char* const PropertyLabels[PropertyCount];
// Texts of the twelve rows, top to bottom; ports and the sensor count depend on the type.
std::array<std::string, PropertyCount> PropertyTexts(const TDeviceRec& rec);

// The CSV header "Type,Name,Serial No,...,Version" and one line per device, each ended by
// "\n". Texts come from the network: fields with a comma or quote are quoted, control
// characters (line breaks and escapes included) become '?', and the 8-bit text is
// written as UTF-8 (read as Latin-1).
std::string ListingHeader();
std::string ListingLine(const TDeviceRec& rec);
std::string CsvField(const std::string& latin1);

// Discover's own device list: one record per Mac, in order of arrival.
enum class TAddResult { Ignored, Merged, Added };

class TDeviceList {
 public:
  // filterIndex 0 takes every type, n only DevType n, -1 (no filter chosen) nothing.
  // A record whose Mac text equals a stored one overwrites it (Merged); index is set to
  // the stored record's position for Merged and Added.
  TAddResult Add(const TDeviceRec& rec, int filterIndex, std::size_t& index);
  TAddResult Add(const TDeviceRec& rec, int filterIndex = 0) {
    std::size_t index = 0;
    return Add(rec, filterIndex, index);
  }
  void Clear() { recs_.clear(); }
  std::size_t Count() const { return recs_.size(); }
  const TDeviceRec& At(std::size_t index) const { return recs_.at(index); }

 private:
  std::vector<TDeviceRec> recs_;
};
