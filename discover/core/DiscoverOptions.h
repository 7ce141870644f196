#pragma once
// How Discover chooses its discovery mode and port: the settings file first, then the
// command line ("/S", "/M", "/P<port>", any letter case); and the options of the
// window-less listing mode ("--list", "--seconds N").
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "discover/core/AddressSweep.h"
#include "discover/core/DiscoveryProtocol.h"
#include "discover/core/Subnets.h"

namespace discover {

class DiscoverSettings;

// Mode whose name (ModeName) equals text without regard to case; any other text gives
// Broadcast.
DiscoveryMode ModeFromName(const std::string& text);
// The same, none for a text that names no mode.
[[nodiscard]] std::optional<DiscoveryMode> FindMode(const std::string& text);

// IPv4 addresses as numbers, first octet most significant; 0 and 0 is no range.
struct AddressRange {
  uint32_t Start = 0;
  uint32_t End = 0;
};

// A range with a 0 bound or a start above its end is no range.
AddressRange NormalizedRange(AddressRange range);

// What the discovery pass is created with.
struct DiscoverySetup {
  DiscoveryMode Mode = DiscoveryMode::Broadcast;
  uint16_t Port = DefaultDiscoveryPort;
  AddressRange Range{};                       // Scan Range only, else no range
  std::vector<SweepRange> ScanList{};         // Scan List only; empty: it broadcasts
  uint32_t SubnetLimit = DefaultSubnetLimit;  // Scan Subnet: addresses per subnet
  // Settings that could not be used as written, each to be told once; discovery runs.
  std::vector<std::string> Notes{};
  // Why discovery must not run at all (a mode name it does not know); "" when it may.
  std::string Error{};
};

// The address the reply receiver binds. The loopback address when every address the
// mode sends to lies in 127.0.0.0/8 (a range or list of simulated devices on this
// machine, each bound to an address of its own there), else every address.
std::string ReceiveAddress(const DiscoverySetup& setup);
constexpr char AnyAddress[] = "0.0.0.0";
constexpr char LoopbackAddress[] = "127.0.0.1";

// Arguments after the program name, in order: "/S" gives Scan Subnet, "/M" Multicast;
// an argument containing "/P" sets the port from the text after it and ends the reading
// unless that number's low 16 bits are 0, in which case it is ignored.
DiscoverySetup ApplyCommandLine(DiscoverySetup setup, const std::vector<std::string>& args);

// In this order: IPPort (taken modulo 65536), DiscoverMode, the command line, and in
// mode Scan Range the range from the settings, cleared when it is no range; in Scan
// List the list, in Scan Subnet the limit. A DiscoverMode that names no mode is an
// Error unless the command line chooses the mode; the settings file's own problem and
// skipped list entries are Notes.
DiscoverySetup ResolveSetup(const DiscoverSettings& settings, const std::vector<std::string>& args);

constexpr int ListingSecondsDefault = 6;
constexpr int ListingSecondsMax = 86400;

struct ListingOptions {
  bool List = false;                    // "--list" given: no window, CSV on standard output
  bool Json = false;                    // "--json": one JSON object per device instead of CSV
  int Seconds = ListingSecondsDefault;  // "--seconds N" or "--seconds=N", 0..ListingSecondsMax
  std::string Error;                    // set when an option is malformed; says what to do
};

ListingOptions ParseListingOptions(const std::vector<std::string>& args);

}  // namespace discover
