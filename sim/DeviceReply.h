#pragma once
// Discovery datagrams as a device sees and answers them, built here byte by byte and
// independent of Discover's own code, so that a fault in Discover's reader is not
// mirrored by the simulator that tests it. Qt-free.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace sim {

// Request, 6 bytes: C3 3C 00 00, then the sequence number high byte first.
constexpr std::size_t RequestSize = 6;
// Reply: C3 3C 00 01, then the XML text, no terminator.
constexpr std::string_view ReplyHeader{"\xC3\x3C\x00\x01", 4};
// Byte 3 still says "reply", but none of bytes 0..2 is right: Discover must drop it.
constexpr std::string_view BadReplyHeader{"\x11\x22\x33\x01", 4};
// Discover reads datagrams of up to 8192 bytes; an oversize reply fills that.
constexpr std::size_t OversizeReplyBytes = 8192;
// File that the shell-metacharacter values would create if some program passed them
// through a shell.
constexpr char ShellMarkerFile[] = "/tmp/DeviceSim-x";

// What a device tells about itself: the children of its DISC element.
struct DeviceInfo {
  std::string Id = "DeviceSim";
  std::string Type = "KM";  // KM, TM, APP, ER, DV, or any other text for an unknown type
  int Sensors = 8;
  std::string Ip;  // the address the device reports, right or wrong
  int CmdPort = 10001;
  int HttpPort = 80;
  int UdpPort = 6767;
  std::string Mac;
  std::string Loc = "A";
  std::string Version = "2.6";
};

// Faults a misbehaving device shows; they combine.
struct ReplyFaults {
  bool BadHeader = false;      // BadReplyHeader instead of ReplyHeader
  bool Garbage = false;        // a text that is no XML at all
  bool Oversize = false;       // padded to OversizeReplyBytes
  bool ShellMetachar = false;  // texts full of shell syntax (ShellMetacharValues)
};

// Sequence number of a request; none for any other datagram, a reply included.
std::optional<uint16_t> ReadRequest(std::string_view datagram);

// The DISC document, values written as they are (devices escape nothing).
std::string ReplyXml(const DeviceInfo& device);

// One whole reply datagram.
std::string BuildReply(const DeviceInfo& device, const ReplyFaults& faults = {});

// The device with its texts replaced by command substitutions, separators, pipes and
// quotes, each short enough to survive Discover's field widths whole.
DeviceInfo ShellMetacharValues(DeviceInfo device);

// A locally administered MAC address made from an IPv4 address (first octet most
// significant), so that devices on different addresses differ: 02-00-7F-00-00-02.
std::string MacFromAddress(uint32_t address);

}  // namespace sim
