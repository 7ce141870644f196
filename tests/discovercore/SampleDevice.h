#pragma once
// A device record with every field set, for the tests of how records are shown, listed
// and launched against.
#include <cstdint>
#include <string>

#include "discover/core/DeviceRecord.h"
#include "toolkit/Text.h"

inline discover::DeviceRecord Device(uint8_t type, const std::string& mac,
                                     const std::string& remoteAddress = "10.0.0.5") {
  discover::DeviceRecord record;
  record.Type = static_cast<discover::DeviceType>(type);
  toolkit::SetField(record.MacAddress, discover::MacAddressWidth, mac);
  toolkit::SetField(record.Name, discover::NameWidth, "Hall " + mac);
  toolkit::SetField(record.IpAddress, discover::AddressWidth, "192.168.1.9");
  toolkit::SetField(record.RemoteIpAddress, discover::AddressWidth, remoteAddress);
  record.RemoteUdpPort = 6767;
  record.SensorCount = 12;
  record.CommandPort = 10001;
  record.HttpPort = 8080;
  record.UdpPort = 6768;
  record.Location = 'B';
  toolkit::SetField(record.Version, discover::VersionWidth, "2.6.1");
  return record;
}
