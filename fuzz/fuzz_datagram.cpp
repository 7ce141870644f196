// Any datagram through the pass's receive path without sockets: acceptance rule, reply
// text, DISC document -> DeviceRecord. Beside "no crash": the reply text stops at the
// first NUL and at its bound, and every field of the record is what the last child of
// its name says, text fields cut to their width and NUL-filled after the text.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <string>

#include "discover/core/DiscoveryProtocol.h"
#include "discover/core/XmlParser.h"
#include "toolkit/Text.h"

using namespace discover;

namespace {

constexpr char Sender[] = "10.0.0.1";
constexpr int32_t SenderPort = 6767;

// The last child named name, if any.
const XmlElement* LastChild(const XmlElement& document, const char* name) {
  const XmlElement* found = nullptr;
  for (const auto& child : document.Children)
    if (child->Name == name) found = child.get();
  return found;
}

// A fixed-width field holds the text's first width bytes and NULs after them.
void CheckField(const char* field, std::size_t width, const std::string& text) {
  const std::size_t len = std::min(text.size(), width);
  if (std::memcmp(field, text.data(), len) != 0) __builtin_trap();
  for (std::size_t i = len; i < width; ++i)
    if (field[i] != '\0') __builtin_trap();
}

void CheckTextField(const XmlElement& document, const char* name, const char* field, std::size_t width) {
  const XmlElement* child = LastChild(document, name);
  if (child) {
    CheckField(field, width, child->Text);
  } else {
    CheckField(field, width, "");
  }
}

void CheckNumber(const XmlElement& document, const char* name, int32_t value) {
  const XmlElement* child = LastChild(document, name);
  if (value != (child ? toolkit::StrToIntDef(child->Text, 0) : 0)) __builtin_trap();
}

void CheckRecord(const XmlElement& document, const DeviceRecord& record) {
  if (static_cast<int>(record.Type) >= DeviceTypeCount) __builtin_trap();
  CheckField(record.RemoteIpAddress, AddressWidth, Sender);
  if (record.RemoteUdpPort != SenderPort) __builtin_trap();
  CheckTextField(document, "ID", record.Name, NameWidth);
  CheckTextField(document, "IP", record.IpAddress, AddressWidth);
  CheckTextField(document, "Mac", record.MacAddress, MacAddressWidth);
  if (LastChild(document, "Ver")) {
    CheckTextField(document, "Ver", record.Version, VersionWidth);
  } else {
    CheckField(record.Version, VersionWidth, " ");
  }
  CheckNumber(document, "NoSens", record.SensorCount);
  CheckNumber(document, "CmdP", record.CommandPort);
  CheckNumber(document, "HP", record.HttpPort);
  CheckNumber(document, "UDPP", record.UdpPort);
  // The first character of the last "Loc" that has one.
  char location = ' ';
  for (const auto& child : document.Children)
    if (child->Name == "Loc" && !child->Text.empty()) location = child->Text[0];
  if (record.Location != location) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static XmlParser parser;
  const std::span<const uint8_t> datagram(data, size);
  if (!IsReply(datagram)) return 0;
  const std::string text = ReplyText(datagram);
  if (text.size() > MaxReplyText || text.find('\0') != std::string::npos) __builtin_trap();
  if (size > ReplyHeaderSize && text.size() < MaxReplyText && ReplyHeaderSize + text.size() < size &&
      data[ReplyHeaderSize + text.size()] != '\0')
    __builtin_trap();  // cut short of a NUL and of the bound
  const std::optional<DeviceRecord> record = ParseReply(parser, text, Sender, SenderPort);
  if (!record) return 0;
  const XmlElement* document = parser.DocumentElement();
  if (!document || document->Name != "DISC") __builtin_trap();
  CheckRecord(*document, *record);
  return 0;
}
