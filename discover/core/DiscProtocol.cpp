/*
 * Builds discovery requests, recognises and unpacks replies, and converts IPv4 addresses to and
 * from text. A request is a six-byte header ending in a 16-bit sequence number. A reply is a
 * header followed by XML text whose DISC document element carries one child per field, and
 * ParseDiscReply applies those children onto a fresh device record.
 */
#include "DiscProtocol.h"

#include <cstring>
#include <vector>

#include "toolkit/Tokenizer.h"
#include "toolkit/Text.h"
#include "untXml.h"

const char* const DiscModeNames[DiscModeCount] = {"Broadcast", "Multicast", "Scan Subnet", "Scan Range",
                                                  "Scan List"};

const char* const DevTypeAbbrev[DevTypeCount] = {"???", "KM", "TM", "App", "EKR", "DV"};
const char* const DevTypeName[DevTypeCount] = {"Unknown",     "Krelo Manager",           "Tessar Manager",
                                               "Application", "Ethernet Krelo Repeater", "Dovrane"};

namespace {

constexpr uint8_t DiscMagic0 = 0xC3;
constexpr uint8_t DiscMagic1 = 0x3C;
constexpr uint8_t DiscMagic2 = 0x00;
constexpr uint8_t DiscKindRequest = 0x00;
constexpr uint8_t DiscKindReply = 0x01;

constexpr char DiscDocName[] = "DISC";

}  // namespace

TDiscRequest MakeDiscRequest(uint16_t seqNo) {
  // The sequence number goes high byte first; 0x1234 gives the bytes 0x12 then 0x34.
  return {DiscMagic0, DiscMagic1, DiscMagic2, DiscKindRequest, static_cast<uint8_t>(seqNo >> 8),
          static_cast<uint8_t>(seqNo & 0xFF)};
}

bool IsDiscReply(const uint8_t* data, std::size_t size) {
  // A reply needs at least the full header and the reply kind in its fourth byte.
  if (size < DiscHeaderSize || data[3] != DiscKindReply) return false;
  return data[0] == DiscMagic0 || data[1] == DiscMagic1 || data[2] == DiscMagic2;
}

std::string DiscReplyText(const uint8_t* data, std::size_t size) {
  // A reply that is only the header has no text.
  if (size <= DiscHeaderSize) return {};
  const char* text = reinterpret_cast<const char*>(data + DiscHeaderSize);
  std::size_t len = size - DiscHeaderSize;
  // The text is cut at MaxReplyText bytes and then at its first NUL, whichever comes first.
  if (len > MaxReplyText) len = MaxReplyText;
  const void* nul = std::memchr(text, '\0', len);
  if (nul) len = static_cast<std::size_t>(static_cast<const char*>(nul) - text);
  return std::string(text, len);
}

uint8_t DevTypeFromText(const std::string& text, uint8_t current) {
  // KM and TM match only in capitals; App, ER and DV match in any case. Anything else keeps the
  // current type, so an unknown Type child changes nothing.
  if (text == "KM") return 1;
  if (text == "TM") return 2;
  const std::string upper = toolkit::UpperAscii(text);
  if (upper == "APP") return 3;
  if (upper == "ER") return 4;
  if (upper == "DV") return 5;
  return current;
}

const char* DevTypeAbbrevOf(uint8_t code) { return DevTypeAbbrev[code < DevTypeCount ? code : 0]; }

const char* DevTypeNameOf(uint8_t code) { return DevTypeName[code < DevTypeCount ? code : 0]; }

void ApplyDiscChild(TDeviceRec& rec, const std::string& name, const std::string& text) {
  if (name == "ID") {
    toolkit::SetField(rec.ID, IDWidth, text);
  } else if (name == "Type") {
    rec.DevType = DevTypeFromText(text, rec.DevType);
  } else if (name == "NoSens") {
    rec.NoSens = toolkit::StrToIntDef(text, 0);
  } else if (name == "IP") {
    toolkit::SetField(rec.IP, IPWidth, text);
  } else if (name == "CmdP") {
    rec.CmdP = toolkit::StrToIntDef(text, 0);
  } else if (name == "HP") {
    rec.HP = toolkit::StrToIntDef(text, 0);
  } else if (name == "UDPP") {
    rec.UDPP = toolkit::StrToIntDef(text, 0);
  } else if (name == "Mac") {
    toolkit::SetField(rec.Mac, MacWidth, text);
  } else if (name == "Loc") {
    // Only the first character of Loc is kept, and an empty text leaves the previous value.
    if (!text.empty()) rec.Loc = text[0];
  } else if (name == "Ver") {
    toolkit::SetField(rec.Ver, VerWidth, text);
  }
}

bool ParseDiscReply(TParserXml& parser, const std::string& text, const std::string& remoteIP,
                    int32_t remotePort, TDeviceRec& rec) {
  if (!parser.Parse(text)) return false;
  const TXmlElm* doc = parser.DocElement();
  if (!doc || doc->Name != DiscDocName) return false;
  // The record is reset only after the document is accepted, so a rejected reply leaves rec as it
  // was.
  rec = TDeviceRec{};
  toolkit::SetField(rec.RemoteIP, IPWidth, remoteIP);
  rec.RemoteUDPPort = remotePort;
  // Children with unknown names are ignored, and a repeated child overwrites the earlier one.
  for (const auto& child : doc->Children) ApplyDiscChild(rec, child->Name, child->Text);
  return true;
}

std::string IPv4ToStr(uint32_t address) {
  // The highest byte comes first: 0xC0A80001 gives 192.168.0.1.
  return std::to_string(address >> 24) + '.' + std::to_string((address >> 16) & 0xFF) + '.' +
         std::to_string((address >> 8) & 0xFF) + '.' + std::to_string(address & 0xFF);
}

namespace {

constexpr int IPv4Parts = 4;

int DigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  // 99 is above every base, so any other character rejects the part.
  return 99;
}

// One part as a number modulo 2^32; false when it is not a number.
bool PartValue(const std::string& part, uint32_t& value) {
  uint32_t base = 10;
  std::size_t start = 0;
  // A 0x prefix selects hex, and a leading 0 followed only by octal digits selects octal; "08"
  // stays decimal.
  if (part.size() > 1 && part[0] == '0' && (part[1] == 'x' || part[1] == 'X')) {
    base = 16;
    start = 2;
  } else if (part.size() > 1 && part[0] == '0' && part.find_first_not_of("01234567") == std::string::npos) {
    base = 8;
  }
  // An empty part, or a bare "0x", has no digits and is rejected.
  if (start == part.size()) return false;
  value = 0;
  for (std::size_t i = start; i < part.size(); ++i) {
    const int digit = DigitValue(part[i]);
    if (digit >= static_cast<int>(base)) return false;
    value = value * base + static_cast<uint32_t>(digit);  // unsigned: wraps modulo 2^32
  }
  return true;
}

}  // namespace

uint32_t StrToIPv4(const std::string& text) {
  const toolkit::Tokenizer parts(text, '.');
  const int count = parts.Count();
  // A part count outside 1 to 4 gives 0, as does any part that is not a number.
  if (count < 1 || count > IPv4Parts) return 0;
  uint32_t address = 0;
  for (int i = 1; i <= count; ++i) {
    uint32_t value = 0;
    if (!PartValue(parts.Token(i), value)) return 0;
    // The last part fills every byte that is left; the others one byte each.
    const int bytes = (i == count) ? IPv4Parts - (i - 1) : 1;
    const int shift = 8 * (IPv4Parts - (i - 1) - bytes);
    // Four bytes get a full mask because shifting 1u by 32 bits is undefined.
    const uint32_t mask = bytes == IPv4Parts ? 0xFFFFFFFFu : ((1u << (8 * bytes)) - 1);
    address |= (value & mask) << shift;
  }
  return address;
}
