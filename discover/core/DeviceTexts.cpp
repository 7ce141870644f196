#include "DeviceTexts.h"

#include "toolkit/Text.h"

namespace {

const char* const ListingColumns[PropertyCount] = {
    "Type",     "Name",          "Serial No",         "IP Address", "Remote IP Address",
    "Command Port", "Http Port", "UDP Port",          "Remote UDP Port", "Number of Sensors",
    "Repeater", "Version"};

const char* const Blank = " ";
const char* const NotApplicable = "na";

// Device types whose ports and sensor count the properties show differently.
constexpr uint8_t DevTypeApplication = 3;
constexpr uint8_t DevTypeRepeater = 4;
constexpr uint8_t DevTypeDovrane = 5;

bool IsControl(unsigned char c) { return c < 0x20 || c == 0x7F || (c >= 0x80 && c <= 0x9F); }

void AppendLatin1AsUtf8(std::string& out, unsigned char c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
    return;
  }
  out += static_cast<char>(0xC0 | (c >> 6));
  out += static_cast<char>(0x80 | (c & 0x3F));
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

const char* const PropertyLabels[PropertyCount] = {
    "Type:",         "Name:",      "Id:",       "IP Address:",     "Remote IP Address:",
    "Command Port:", "Http Port:", "UDP Port:", "Remote UDP Port:", "Number of Sensors:",
    "Repeater:",     "Version:"};

std::array<std::string, DeviceColumnCount> DeviceRowTexts(const TDeviceRec& rec) {
  return {DevTypeAbbrevOf(rec.DevType), toolkit::FieldText(rec.ID, IDWidth), toolkit::FieldText(rec.Mac, MacWidth),
          toolkit::FieldText(rec.IP, IPWidth)};
}

std::array<std::string, PropertyCount> PropertyTexts(const TDeviceRec& rec) {
  std::string cmdPort = std::to_string(rec.CmdP);
  std::string httpPort = std::to_string(rec.HP);
  std::string noSens = std::to_string(rec.NoSens);
  switch (rec.DevType) {
    case DevTypeApplication:
      cmdPort = httpPort = noSens = Blank;
      break;
    case DevTypeRepeater:
      httpPort = noSens = NotApplicable;
      break;
    case DevTypeDovrane:
      noSens = NotApplicable;
      break;
    default:
      break;
  }
  return {DevTypeNameOf(rec.DevType),
          toolkit::FieldText(rec.ID, IDWidth),
          toolkit::FieldText(rec.Mac, MacWidth),
          toolkit::FieldText(rec.IP, IPWidth),
          toolkit::FieldText(rec.RemoteIP, IPWidth),
          cmdPort,
          httpPort,
          std::to_string(rec.UDPP),
          std::to_string(rec.RemoteUDPPort),
          noSens,
          std::string(1, rec.Loc),
          toolkit::FieldText(rec.Ver, VerWidth)};
}

std::string CsvField(const std::string& latin1) {
  bool quote = false;
  std::string body;
  for (unsigned char c : latin1) {
    if (c == ',' || c == '"') quote = true;
    if (c == '"') body += '"';
    if (IsControl(c)) {
      body += '?';  // a reply must not drive the technician's terminal
    } else {
      AppendLatin1AsUtf8(body, c);
    }
  }
  return quote ? "\"" + body + "\"" : body;
}

std::string ListingHeader() {
  std::array<std::string, PropertyCount> names;
  for (int i = 0; i < PropertyCount; ++i) names[i] = ListingColumns[i];
  return JoinCsv(names);
}

std::string ListingLine(const TDeviceRec& rec) { return JoinCsv(PropertyTexts(rec)); }

TAddResult TDeviceList::Add(const TDeviceRec& rec, int filterIndex, std::size_t& index) {
  if (filterIndex != 0 && filterIndex != rec.DevType) return TAddResult::Ignored;
  const std::string mac = toolkit::FieldText(rec.Mac, MacWidth);
  for (std::size_t i = 0; i < recs_.size(); ++i) {
    if (toolkit::FieldText(recs_[i].Mac, MacWidth) != mac) continue;
    recs_[i] = rec;
    index = i;
    return TAddResult::Merged;
  }
  recs_.push_back(rec);
  index = recs_.size() - 1;
  return TAddResult::Added;
}
