// Any datagram through the pass's receive path without sockets: acceptance
// rule, reply text, DISC document -> TDeviceRec.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "DiscProtocol.h"
#include "untXml.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static TParserXml parser;
  if (!IsDiscReply(data, size)) return 0;
  const std::string text = DiscReplyText(data, size);
  if (text.size() > MaxReplyText || text.find('\0') != std::string::npos) __builtin_trap();
  TDeviceRec rec;
  if (!ParseDiscReply(parser, text, "10.0.0.1", 6767, rec)) return 0;
  if (rec.DevType >= DevTypeCount) __builtin_trap();
  if (std::strncmp(rec.RemoteIP, "10.0.0.1", IPWidth) != 0 || rec.RemoteUDPPort != 6767) __builtin_trap();
  return 0;
}
