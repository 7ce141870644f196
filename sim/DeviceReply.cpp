/*
 * Builds the byte strings a simulated discovery device exchanges: ReadRequest checks a 6-byte
 * request and takes out its sequence number, ReplyXml writes the device's DISC document, and
 * BuildReply puts a reply header before that document or before a garbage text, with the chosen
 * ReplyFaults applied. ShellMetacharValues and MacFromAddress supply device values, and Padded,
 * called only for the oversize fault, grows the text so the datagram reaches OversizeReplyBytes.
 */
#include "sim/DeviceReply.h"

#include <cstdio>

namespace sim {
namespace {

constexpr std::string_view RequestHeader{"\xC3\x3C\x00\x00", 4};
constexpr char GarbageText[] = "DeviceSim garbage: this reply is no XML, ready> 2.6 ok";

void AddElement(std::string& xml, const char* name, const std::string& value) {
  xml += '<';
  xml += name;
  xml += '>';
  xml += value;
  xml += "</";
  xml += name;
  xml += '>';
}

// Pads a DISC document with an extra child that Discover ignores, after the device's
// values; any other text with blanks.
std::string Padded(std::string text, std::size_t size) {
  // A DISC text is padded inside its element so it stays well-formed XML: for the 8188 bytes
  // BuildReply asks for after its 4-byte header, a 200-byte text gets 7977 x's between <Pad> and
  // </Pad> (11 bytes of tags) before </DISC>, 8188 bytes in all. When text and tags already reach
  // the size, the text is returned unchanged.
  const std::string close = "</DISC>";
  if (!text.ends_with(close)) {
    if (text.size() < size) text.resize(size, ' ');
    return text;
  }
  const std::string open = "<Pad>", end = "</Pad>";
  const std::size_t frame = open.size() + end.size();
  if (text.size() + frame >= size) return text;
  text.insert(text.size() - close.size(), open + std::string(size - text.size() - frame, 'x') + end);
  return text;
}

}  // namespace

std::optional<uint16_t> ReadRequest(std::string_view datagram) {
  // Length and header must both match, so a reply, whose fourth byte is 01, or any longer datagram
  // gives nullopt; bytes 4 and 5 then form the number high byte first, so 01 02 gives 258.
  if (datagram.size() != RequestSize || !datagram.starts_with(RequestHeader)) return std::nullopt;
  const auto hi = static_cast<uint8_t>(datagram[4]);
  const auto lo = static_cast<uint8_t>(datagram[5]);
  return static_cast<uint16_t>(hi << 8 | lo);
}

std::string ReplyXml(const DeviceInfo& device) {
  std::string xml = "<DISC>";
  AddElement(xml, "ID", device.Id);
  AddElement(xml, "Type", device.Type);
  AddElement(xml, "NoSens", std::to_string(device.Sensors));
  AddElement(xml, "IP", device.Ip);
  AddElement(xml, "CmdP", std::to_string(device.CmdPort));
  AddElement(xml, "HP", std::to_string(device.HttpPort));
  AddElement(xml, "UDPP", std::to_string(device.UdpPort));
  AddElement(xml, "Mac", device.Mac);
  AddElement(xml, "Loc", device.Loc);
  AddElement(xml, "Ver", device.Version);
  return xml + "</DISC>";
}

std::string BuildReply(const DeviceInfo& device, const ReplyFaults& faults) {
  // Garbage replaces the whole XML, so ShellMetachar changes nothing when both are set; BadHeader
  // and Oversize still apply to the garbage text.
  std::string text =
      faults.Garbage ? GarbageText : ReplyXml(faults.ShellMetachar ? ShellMetacharValues(device) : device);
  std::string reply(faults.BadHeader ? BadReplyHeader : ReplyHeader);
  if (faults.Oversize) text = Padded(std::move(text), OversizeReplyBytes - reply.size());
  return reply + text;
}

DeviceInfo ShellMetacharValues(DeviceInfo device) {
  const std::string marker = ShellMarkerFile;
  device.Id = "$(touch " + marker + ");|";
  device.Mac = "`touch " + marker + "`'\"";  // also the key Discover merges rows by
  device.Ip = "$(id);`id`|\"'";
  device.Loc = ";";
  device.Version = "'$(id)";
  return device;
}

std::string MacFromAddress(uint32_t address) {
  char text[sizeof "02-00-FF-FF-FF-FF"];
  // Each octet, most significant first, fills one field, so 0x7F000002 gives 02-00-7F-00-00-02;
  // the buffer is sized by the widest such text plus its terminator.
  std::snprintf(text, sizeof text, "02-00-%02X-%02X-%02X-%02X", address >> 24 & 0xFF, address >> 16 & 0xFF,
                address >> 8 & 0xFF, address & 0xFF);
  return text;
}

}  // namespace sim
