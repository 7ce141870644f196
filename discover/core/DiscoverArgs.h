#pragma once
// How Discover chooses its discovery mode and port: the settings file first, then the
// command line ("/S", "/M", "/P<port>", any letter case); and the options of the
// window-less listing mode ("--list", "--seconds N").
#include <cstdint>
#include <string>
#include <vector>

constexpr int DiscoverModeCount = 5;
constexpr uint8_t DiscoverModeBroadcast = 0;
constexpr uint8_t DiscoverModeMulticast = 1;
constexpr uint8_t DiscoverModeScanSubnet = 2;
constexpr uint8_t DiscoverModeScanRange = 3;
constexpr uint8_t DiscoverModeScanList = 4;

// "Broadcast", "Multicast", "Scan Subnet", "Scan Range", "Scan List" (caption and settings).
extern const char* const DiscoverModeNames[DiscoverModeCount];

// Mode whose name equals text without regard to case; any other text gives Broadcast.
uint8_t DiscoverModeFromName(const std::string& text);

// Arguments after the program name, in order: "/S" gives Scan Subnet, "/M" Multicast;
// an argument containing "/P" sets the port from the text after it and ends the reading
// unless that number's low 16 bits are 0, in which case it is ignored.
void ApplyDiscoverArgs(const std::vector<std::string>& args, uint8_t& mode, uint16_t& port);

// A range with a 0 bound or a start above its end is no range: both become 0.
void NormalizeRange(uint32_t& start, uint32_t& end);

constexpr int ListSecondsDefault = 6;
constexpr int ListSecondsMax = 86400;

struct TListOptions {
  bool List = false;                  // "--list" given: no window, CSV on standard output
  int Seconds = ListSecondsDefault;   // "--seconds N" or "--seconds=N", 0..ListSecondsMax
  std::string Error;                  // set when an option is malformed; says what to do
};

TListOptions ParseListOptions(const std::vector<std::string>& args);
