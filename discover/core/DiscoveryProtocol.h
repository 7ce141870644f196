#pragma once
// The discovery protocol: request bytes, the reply acceptance rule, the reply text, the
// "DISC" document -> DeviceRecord conversion, the discovery modes, and IPv4 number <->
// dotted text.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "discover/core/DeviceRecord.h"

namespace discover {

class XmlParser;

constexpr uint16_t DefaultDiscoveryPort = 6767;

// The codes are those of the legacy settings; the names are what the settings file and
// the window title say.
enum class DiscoveryMode : uint8_t {
  Broadcast = 0,
  Multicast = 1,
  ScanSubnet = 2,
  ScanRange = 3,
  ScanList = 4,
};
constexpr int DiscoveryModeCount = 5;
// "Broadcast", "Multicast", "Scan Subnet", "Scan Range", "Scan List".
const char* ModeName(DiscoveryMode mode);

constexpr char BroadcastAddress[] = "255.255.255.255";
constexpr char MulticastGroup[] = "224.255.255.255";

// Request, 6 bytes:
//   C3 3C 00 00 SS SS   magic C3 3C, 00, 00 = request, SeqNo high byte first
constexpr std::size_t RequestSize = 6;
using DiscoveryRequest = std::array<uint8_t, RequestSize>;
DiscoveryRequest MakeRequest(uint16_t seqNo);

// Reply: C3 3C 00 01 <text up to the end or the first NUL>. Devices are lax
// about the magic: byte 3 must be 1 and one of bytes 0..2 must match.
constexpr std::size_t ReplyHeaderSize = 4;
bool IsReply(std::span<const uint8_t> datagram);

// The reply text is held like the devices' own 2048-byte buffer: longer texts are cut.
constexpr std::size_t MaxReplyText = 2047;
// Bytes after the header up to the first NUL, at most MaxReplyText; "" for a short datagram.
std::string ReplyText(std::span<const uint8_t> datagram);

// Parses text with parser; a record when the document element is "DISC". The record
// starts from its initial values plus the sender's address and port; each child of
// "DISC" (exact-case name: ID, Type, NoSens, IP, CmdP, HP, UDPP, Mac, Loc, Ver) sets
// its field, later ones overwrite earlier ones, others are ignored.
[[nodiscard]] std::optional<DeviceRecord> ParseReply(XmlParser& parser, const std::string& text,
                                                     const std::string& remoteAddress, int32_t remotePort);

// Dotted decimal text of an address, first octet from the most significant byte.
std::string Ipv4ToText(uint32_t address);
// Address text -> number: parts split at '.', "0x" hex, leading-0 octal or
// decimal; fewer than four parts: the last fills the remaining bytes; each part
// cut to the bytes it fills. 0 for a text with a part that is not a number.
uint32_t TextToIpv4(const std::string& text);

}  // namespace discover
