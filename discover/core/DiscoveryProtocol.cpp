/*
 * Implements the wire side of discovery: it builds the six-byte request, recognises and cuts reply
 * datagrams, turns the "DISC" document of a reply into a DeviceRecord, and converts IPv4 addresses
 * between numbers and text. A received datagram goes through IsReply, then ReplyText, then
 * ParseReply. ParseReply fills a record from the sender's address and port and applies each child
 * of the document through ApplyReplyField. TextToIpv4 splits its text into parts and reads each
 * with PartValue, which accepts hex, octal and decimal.
 */
#include "discover/core/DiscoveryProtocol.h"

#include <cstring>

#include "discover/core/XmlParser.h"
#include "toolkit/Text.h"
#include "toolkit/Tokenizer.h"

namespace discover {

namespace {

// Indexed by the numeric code of DiscoveryMode, so this order must follow the enum's codes 0 to 4.
const char* const ModeNames[DiscoveryModeCount] = {"Broadcast", "Multicast", "Scan Subnet", "Scan Range", "Scan List"};

constexpr uint8_t Magic0 = 0xC3;
constexpr uint8_t Magic1 = 0x3C;
constexpr uint8_t Magic2 = 0x00;
constexpr uint8_t KindRequest = 0x00;
constexpr uint8_t KindReply = 0x01;

constexpr char DocumentName[] = "DISC";

// Code for a "Type" text, or current when the text names no type.
DeviceType DeviceTypeFromText(const std::string& text, DeviceType current) {
  // The two managers are matched with case, the others without.
  if (text == "KM") return DeviceType::KreloManager;
  if (text == "TM") return DeviceType::TessarManager;
  const std::string upper = toolkit::UpperAscii(text);
  if (upper == "APP") return DeviceType::Application;
  if (upper == "ER") return DeviceType::EthernetKreloRepeater;
  if (upper == "DV") return DeviceType::Dovrane;
  // Unknown text keeps the type the record already has. Lower-case "km" fails the exact tests and
  // is not among the upper-case codes, so it keeps it too.
  return current;
}

// Applies one child of "DISC" to record; unknown names are ignored.
void ApplyReplyField(DeviceRecord& record, const std::string& name, const std::string& text) {
  // Names are compared with case, so a child named "id" is ignored.
  if (name == "ID") {
    toolkit::SetField(record.Name, NameWidth, text);
  } else if (name == "Type") {
    record.Type = DeviceTypeFromText(text, record.Type);
  } else if (name == "NoSens") {
    record.SensorCount = toolkit::StrToIntDef(text, 0);
  } else if (name == "IP") {
    toolkit::SetField(record.IpAddress, AddressWidth, text);
  } else if (name == "CmdP") {
    record.CommandPort = toolkit::StrToIntDef(text, 0);
  } else if (name == "HP") {
    record.HttpPort = toolkit::StrToIntDef(text, 0);
  } else if (name == "UDPP") {
    record.UdpPort = toolkit::StrToIntDef(text, 0);
  } else if (name == "Mac") {
    toolkit::SetField(record.MacAddress, MacAddressWidth, text);
  } else if (name == "Loc") {
    // Only the first character is kept; an empty text leaves the location as it was.
    if (!text.empty()) record.Location = text[0];
  } else if (name == "Ver") {
    toolkit::SetField(record.Version, VersionWidth, text);
  }
}

}  // namespace

// The mode must be one of the five codes, because its value indexes ModeNames directly.
const char* ModeName(DiscoveryMode mode) { return ModeNames[static_cast<int>(mode)]; }

DiscoveryRequest MakeRequest(uint16_t seqNo) {
  // The sequence number goes high byte first: 0x0102 ends the request with bytes 01 02.
  return {Magic0, Magic1, Magic2, KindRequest, static_cast<uint8_t>(seqNo >> 8), static_cast<uint8_t>(seqNo & 0xFF)};
}

bool IsReply(std::span<const uint8_t> datagram) {
  // A datagram shorter than the header, or whose byte 3 is not the reply kind, is rejected
  // outright.
  if (datagram.size() < ReplyHeaderSize || datagram[3] != KindReply) return false;
  // Any single matching magic byte is enough, so C3 00 FF 01 is accepted.
  return datagram[0] == Magic0 || datagram[1] == Magic1 || datagram[2] == Magic2;
}

std::string ReplyText(std::span<const uint8_t> datagram) {
  // A datagram of exactly the header also gives empty text.
  if (datagram.size() <= ReplyHeaderSize) return {};
  const char* text = reinterpret_cast<const char*>(datagram.data() + ReplyHeaderSize);
  std::size_t len = datagram.size() - ReplyHeaderSize;
  // The text is cut to MaxReplyText before the NUL search, so a NUL beyond that point is never
  // looked at.
  if (len > MaxReplyText) len = MaxReplyText;
  const void* nul = std::memchr(text, '\0', len);
  if (nul) len = static_cast<std::size_t>(static_cast<const char*>(nul) - text);
  return std::string(text, len);
}

std::optional<DeviceRecord> ParseReply(XmlParser& parser, const std::string& text, const std::string& remoteAddress,
                                       int32_t remotePort) {
  // The caller's parser is reused; a text that does not parse gives no record.
  if (!parser.Parse(text)) return std::nullopt;
  const XmlElement* document = parser.DocumentElement();
  // The root's name must be exactly "DISC"; any other document is not a reply.
  if (!document || document->Name != DocumentName) return std::nullopt;
  DeviceRecord record;
  // The sender's address and port are set before the children are applied, so an "IP" child fills
  // IpAddress and leaves the received address as it is.
  toolkit::SetField(record.RemoteIpAddress, AddressWidth, remoteAddress);
  record.RemoteUdpPort = remotePort;
  // Children are applied in document order, so a name that appears twice ends with its last value.
  for (const auto& child : document->Children) ApplyReplyField(record, child->Name, child->Text);
  return record;
}

std::string Ipv4ToText(uint32_t address) {
  return std::to_string(address >> 24) + '.' + std::to_string((address >> 16) & 0xFF) + '.' +
         std::to_string((address >> 8) & 0xFF) + '.' + std::to_string(address & 0xFF);
}

namespace {

constexpr int Ipv4Parts = 4;
// Larger than any base used, so the digit >= base test rejects every non-digit.
constexpr int NotADigit = 99;  // above every base

int DigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return NotADigit;
}

// One part as a number modulo 2^32; none when it is not a number.
std::optional<uint32_t> PartValue(const std::string& part) {
  // The base comes from the prefix: "0x1F" reads as hex 31 and "010" as octal 8. "09" contains a
  // non-octal digit and reads as decimal 9, and "0" alone is decimal.
  uint32_t base = 10;
  std::size_t start = 0;
  if (part.size() > 1 && part[0] == '0' && (part[1] == 'x' || part[1] == 'X')) {
    base = 16;
    start = 2;
  } else if (part.size() > 1 && part[0] == '0' && part.find_first_not_of("01234567") == std::string::npos) {
    base = 8;
  }
  // An empty part, or a bare "0x", is not a number.
  if (start == part.size()) return std::nullopt;
  uint32_t value = 0;
  for (std::size_t i = start; i < part.size(); ++i) {
    const int digit = DigitValue(part[i]);
    // A digit too large for the base, such as 'a' in decimal, makes the part no number.
    if (digit >= static_cast<int>(base)) return std::nullopt;
    value = value * base + static_cast<uint32_t>(digit);  // unsigned: wraps modulo 2^32
  }
  return value;
}

}  // namespace

uint32_t TextToIpv4(const std::string& text) {
  const toolkit::Tokenizer parts(text, '.');
  const int count = parts.Count();
  // More than four parts, or none, gives 0.
  if (count < 1 || count > Ipv4Parts) return 0;
  uint32_t address = 0;
  for (int i = 1; i <= count; ++i) {
    const std::optional<uint32_t> value = PartValue(parts.Token(i));
    if (!value) return 0;
    // The last part fills every byte that is left; the others one byte each.
    const int bytes = (i == count) ? Ipv4Parts - (i - 1) : 1;
    // For "10.1", part 1 takes one byte at shift 24, giving 10 << 24. Part 2 is the last, so it
    // fills three bytes at shift 0 with mask 0xFFFFFF and adds 1, and the result reads 10.0.0.1.
    const int shift = 8 * (Ipv4Parts - (i - 1) - bytes);
    // A single part fills all four bytes; the full mask is written out because shifting 1u by 32
    // is not defined.
    const uint32_t mask = bytes == Ipv4Parts ? 0xFFFFFFFFu : ((1u << (8 * bytes)) - 1);
    address |= (*value & mask) << shift;
  }
  return address;
}

}  // namespace discover
