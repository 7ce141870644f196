#pragma once
// How a device record is shown: the type names, the device list row, the twelve rows of
// the properties window, and the listing mode's CSV and JSON lines built from those same
// texts.
#include <array>
#include <string>

#include "discover/core/DeviceRecord.h"

namespace discover {

// List abbreviation ("KM") and full name ("Krelo Manager") of a type; those of Unknown
// for a code out of range.
const char* TypeAbbreviation(DeviceType type);
const char* TypeName(DeviceType type);

// Type abbreviation, ID, Mac, IP: the "Type", "Name", "Serial No", "IP Address" columns.
constexpr int DeviceColumnCount = 4;
std::array<std::string, DeviceColumnCount> DeviceRowTexts(const DeviceRecord& record);

constexpr int PropertyCount = 12;
// "Type:", "Name:", "Id:", ... "Version:" as the properties window labels its rows.
extern const char* const PropertyLabels[PropertyCount];
// Texts of the twelve rows, top to bottom; ports and the sensor count depend on the type.
std::array<std::string, PropertyCount> PropertyTexts(const DeviceRecord& record);

// The CSV header "Type,Name,Serial No,...,Version" and one line per device, each ended by
// "\n". Texts come from the network: fields with a comma or quote are quoted, control
// characters (line breaks and escapes included) become '?', and the 8-bit text is
// written as UTF-8 (read as Latin-1).
std::string ListingHeader();
std::string ListingLine(const DeviceRecord& record);
std::string CsvField(const std::string& latin1);

// The same fields as one JSON object on one line, ended by "\n": ports and the sensor
// count as numbers, a value the CSV leaves blank or shows as "na" as null, texts as
// UTF-8 strings with control characters escaped.
std::string ListingJson(const DeviceRecord& record);

// True when the device reports an address of its own and its reply came from another.
bool ReplySourceDiffers(const DeviceRecord& record);

}  // namespace discover
