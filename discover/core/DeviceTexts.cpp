/*
 * Turns device records into display and export texts. PropertyTexts builds the twelve property
 * strings; the CSV line joins those strings through CsvField, and the JSON line pairs each with a
 * key and a number flag, so the CSV and JSON outputs are built from the same strings. Text from
 * replies is read as Latin-1 and written as UTF-8, with control characters replaced or escaped.
 */
#include "discover/core/DeviceTexts.h"

#include "toolkit/Text.h"

namespace discover {

namespace {

const char* const TypeAbbreviations[DeviceTypeCount] = {"???", "KM", "TM", "App", "EKR", "DV"};
const char* const TypeNames[DeviceTypeCount] = {"Unknown",     "Krelo Manager",           "Tessar Manager",
                                                "Application", "Ethernet Krelo Repeater", "Dovrane"};

int TypeIndex(DeviceType type) {
  const int code = static_cast<int>(type);
  // Codes from DeviceTypeCount upward map to Unknown; the type is unsigned, so no code is below 0.
  return code < DeviceTypeCount ? code : static_cast<int>(DeviceType::Unknown);
}

const char* const ListingColumns[PropertyCount] = {
    "Type",      "Name",     "Serial No",       "IP Address",        "Remote IP Address", "Command Port",
    "Http Port", "UDP Port", "Remote UDP Port", "Number of Sensors", "Repeater",          "Version"};

// Keys of the JSON lines, in the order of the CSV columns; which of them are numbers.
const char* const JsonKeys[PropertyCount] = {"type",        "name",     "serialNo", "ipAddress",     "remoteIpAddress",
                                             "commandPort", "httpPort", "udpPort",  "remoteUdpPort", "sensorCount",
                                             "repeater",    "version"};
// Entries match JsonKeys one to one: commandPort, httpPort, udpPort, remoteUdpPort and sensorCount
// are the numbers.
constexpr bool JsonNumbers[PropertyCount] = {false, false, false, false, false, true,
                                             true,  true,  true,  true,  false, false};

const char* const Blank = " ";
const char* const NotApplicable = "na";

// C0 controls, DEL and the C1 range 0x80 to 0x9F count as control characters.
bool IsControl(unsigned char c) { return c < 0x20 || c == 0x7F || (c >= 0x80 && c <= 0x9F); }

void AppendLatin1AsUtf8(std::string& out, unsigned char c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
    return;
  }
  // Latin-1 code points 0x80 to 0xFF take two UTF-8 bytes; for example, 0xE9 gives 0xC3 0xA9.
  out += static_cast<char>(0xC0 | (c >> 6));
  out += static_cast<char>(0x80 | (c & 0x3F));
}

std::string JsonString(const std::string& latin1) {
  static const char* const Hex = "0123456789abcdef";
  std::string out = "\"";
  for (unsigned char c : latin1) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (IsControl(c)) {
      out += "\\u00";
      out += Hex[c >> 4];
      out += Hex[c & 0xF];
    } else {
      AppendLatin1AsUtf8(out, c);
    }
  }
  return out + "\"";
}

// A number as it stands, a text as a string; a blank text or "na" is no value.
std::string JsonValue(const std::string& text, bool number) {
  // The blank check uses the trimmed text, so a field of spaces such as Blank gives null.
  if (toolkit::Trim(text).empty() || (number && text == NotApplicable)) return "null";
  int32_t value = 0;
  // A number field that does not parse as int32 falls through and is written as a string.
  if (number && toolkit::TryStrToInt(text, value)) return std::to_string(value);
  return JsonString(text);
}

std::string JoinCsv(const std::array<std::string, PropertyCount>& texts) {
  std::string line;
  for (int i = 0; i < PropertyCount; ++i) {
    if (i > 0) line += ',';
    line += CsvField(texts[i]);
  }
  return line + "\n";
}

}  // namespace

const char* TypeAbbreviation(DeviceType type) { return TypeAbbreviations[TypeIndex(type)]; }

const char* TypeName(DeviceType type) { return TypeNames[TypeIndex(type)]; }

const char* const PropertyLabels[PropertyCount] = {
    "Type:",         "Name:",      "Id:",       "IP Address:",      "Remote IP Address:",
    "Command Port:", "Http Port:", "UDP Port:", "Remote UDP Port:", "Number of Sensors:",
    "Repeater:",     "Version:"};

// Only the first four properties, with the type abbreviation in place of the full name.
std::array<std::string, DeviceColumnCount> DeviceRowTexts(const DeviceRecord& record) {
  return {TypeAbbreviation(record.Type), toolkit::FieldText(record.Name, NameWidth),
          toolkit::FieldText(record.MacAddress, MacAddressWidth), toolkit::FieldText(record.IpAddress, AddressWidth)};
}

std::array<std::string, PropertyCount> PropertyTexts(const DeviceRecord& record) {
  std::string commandPort = std::to_string(record.CommandPort);
  std::string httpPort = std::to_string(record.HttpPort);
  std::string sensorCount = std::to_string(record.SensorCount);
  // Applications, repeaters and Dovranes show some of these differently.
  switch (record.Type) {
    // An application shows blanks for command port, HTTP port and sensor count. A repeater shows
    // "na" for HTTP port and sensors, and a Dovrane shows "na" for sensors only.
    case DeviceType::Application: commandPort = httpPort = sensorCount = Blank; break;
    case DeviceType::EthernetKreloRepeater: httpPort = sensorCount = NotApplicable; break;
    case DeviceType::Dovrane: sensorCount = NotApplicable; break;
    default: break;
  }
  return {TypeName(record.Type),
          toolkit::FieldText(record.Name, NameWidth),
          toolkit::FieldText(record.MacAddress, MacAddressWidth),
          toolkit::FieldText(record.IpAddress, AddressWidth),
          toolkit::FieldText(record.RemoteIpAddress, AddressWidth),
          commandPort,
          httpPort,
          std::to_string(record.UdpPort),
          std::to_string(record.RemoteUdpPort),
          sensorCount,
          std::string(1, record.Location),
          toolkit::FieldText(record.Version, VersionWidth)};
}

std::string CsvField(const std::string& latin1) {
  bool quote = false;
  std::string body;
  for (unsigned char c : latin1) {
    if (c == ',' || c == '"') quote = true;
    // A quote is doubled, as CSV requires inside quoted fields; a comma or quote anywhere causes
    // the whole field to be quoted.
    if (c == '"') body += '"';
    if (IsControl(c)) {
      body += '?';  // a reply must not drive the technician's terminal
    } else {
      AppendLatin1AsUtf8(body, c);
    }
  }
  // Example: the text ab"c is written as "ab""c", outer quotes included.
  return quote ? "\"" + body + "\"" : body;
}

std::string ListingHeader() {
  std::array<std::string, PropertyCount> names;
  for (int i = 0; i < PropertyCount; ++i) names[i] = ListingColumns[i];
  return JoinCsv(names);
}

std::string ListingLine(const DeviceRecord& record) { return JoinCsv(PropertyTexts(record)); }

std::string ListingJson(const DeviceRecord& record) {
  const std::array<std::string, PropertyCount> texts = PropertyTexts(record);
  std::string line = "{";
  for (int i = 0; i < PropertyCount; ++i) {
    if (i > 0) line += ',';
    // Example: a command port of 5000 becomes "commandPort":5000, while an application's blank one
    // becomes "commandPort":null.
    line += std::string("\"") + JsonKeys[i] + "\":" + JsonValue(texts[i], JsonNumbers[i]);
  }
  return line + "}\n";
}

bool ReplySourceDiffers(const DeviceRecord& record) {
  const std::string reported = toolkit::FieldText(record.IpAddress, AddressWidth);
  // An empty reported address never counts as different.
  return !reported.empty() && reported != toolkit::FieldText(record.RemoteIpAddress, AddressWidth);
}

}  // namespace discover
