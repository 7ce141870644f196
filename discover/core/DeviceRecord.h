#pragma once
// One discovered device as its reply describes it, plus the address and port it was
// sent from. Text fields keep the devices' fixed widths: at most their width,
// NUL-terminated when shorter.
#include <cstddef>
#include <cstdint>

namespace discover {

// The codes are the devices' own; the type filter of the device list counts them too.
enum class DeviceType : uint8_t {
  Unknown = 0,
  KreloManager = 1,
  TessarManager = 2,
  Application = 3,
  EthernetKreloRepeater = 4,
  Dovrane = 5,
};
constexpr int DeviceTypeCount = 6;

constexpr std::size_t AddressWidth = 16;
constexpr std::size_t NameWidth = 30;
constexpr std::size_t MacAddressWidth = 30;
constexpr std::size_t VersionWidth = 6;

struct DeviceRecord {
  DeviceType Type = DeviceType::Unknown;
  char IpAddress[AddressWidth] = {};        // as the device reports it ("IP")
  char RemoteIpAddress[AddressWidth] = {};  // the reply's sender
  int32_t RemoteUdpPort = 0;
  char Name[NameWidth] = {};              // "ID"
  int32_t SensorCount = 0;                // "NoSens"
  int32_t CommandPort = 0;                // "CmdP"
  int32_t HttpPort = 0;                   // "HP"
  int32_t UdpPort = 0;                    // "UDPP"
  char MacAddress[MacAddressWidth] = {};  // "Mac": the serial number the list merges by
  char Location = ' ';                    // "Loc"
  char Version[VersionWidth] = {' '};     // "Ver"
};

}  // namespace discover
