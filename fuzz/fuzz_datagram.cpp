// Any datagram through the pass's receive path without sockets: acceptance
// rule, reply text, DISC document -> DeviceRecord.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <string>

#include "discover/core/DiscoveryProtocol.h"
#include "discover/core/XmlParser.h"

using namespace discover;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static XmlParser parser;
  const std::span<const uint8_t> datagram(data, size);
  if (!IsReply(datagram)) return 0;
  const std::string text = ReplyText(datagram);
  if (text.size() > MaxReplyText || text.find('\0') != std::string::npos) __builtin_trap();
  const std::optional<DeviceRecord> record = ParseReply(parser, text, "10.0.0.1", 6767);
  if (!record) return 0;
  if (static_cast<int>(record->Type) >= DeviceTypeCount) __builtin_trap();
  if (std::strncmp(record->RemoteIpAddress, "10.0.0.1", AddressWidth) != 0 || record->RemoteUdpPort != 6767)
    __builtin_trap();
  return 0;
}
