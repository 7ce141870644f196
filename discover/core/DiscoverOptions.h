#pragma once
// How Discover chooses its discovery mode and port: the settings file first, then the
// command line ("/S", "/M", "/P<port>", any letter case); the options of the window-less
// listing mode ("--list", "--seconds N", "--json"); and "--help", "--version". All are
// listed in DiscoverOptions, which the help and the manual page are made from.
#include <array>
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

enum class Option { Subnet, Multicast, Port, List, Seconds, Json, Help, Version, ManPage };

// One option as the command line takes it and as the help lists it.
struct OptionEntry {
  Option Id;
  const char* Name;      // "/S", "--list"
  const char* Argument;  // what follows: "" for none; for "/P" it follows without a blank
  bool ListingOnly;      // means something only with --list
  const char* Help;      // "" for an option the help does not list
};

inline constexpr std::array<OptionEntry, 9> DiscoverOptions = {{
    {Option::Subnet, "/S", "", false, "Discover in the mode Scan Subnet instead of DiscoverMode."},
    {Option::Multicast, "/M", "", false, "Discover in the mode Multicast instead of DiscoverMode."},
    {Option::Port, "/P", "port", false,
     "Use this UDP port instead of IPPort (6767 by default). /S and /M after it are not read."},
    {Option::List, "--list", "", false,
     "List the devices without a window: discover for a while, print one CSV line per device, exit."},
    {Option::Seconds, "--seconds", "N", true, "Discover for N seconds, 0 to 86400 (6 when not given)."},
    {Option::Json, "--json", "", true, "Print one JSON object per device instead of CSV."},
    {Option::Help, "--help", "", false, "Print the options, the files and the exit codes, and exit."},
    {Option::Version, "--version", "", false, "Print the version and exit."},
    // The manual page in roff, for the build to install.
    {Option::ManPage, "--man", "", false, ""},
}};

// The "--" options; "/S", "/M" and "/P" are read by ApplyCommandLine.
struct ListingOptions {
  bool List = false;                    // "--list" given: no window, CSV on standard output
  bool Json = false;                    // "--json": one JSON object per device instead of CSV
  int Seconds = ListingSecondsDefault;  // "--seconds N" or "--seconds=N", 0..ListingSecondsMax
  // Answered before anything starts.
  bool Help = false;
  bool Version = false;
  bool ManPage = false;
  // The first option that is unknown or malformed, saying what to do; "" when none is.
  std::string Error;
};

// Arguments that do not start with "--" are left to ApplyCommandLine, which passes over
// what it does not know.
ListingOptions ParseListingOptions(const std::vector<std::string>& args);

}  // namespace discover
