#pragma once
// How Discover chooses its discovery mode and port: the settings file first, then the
// command line ("/S", "/M", "/P<port>", any letter case); and the options of the
// window-less listing mode ("--list", "--seconds N").
#include <cstdint>
#include <string>
#include <vector>

#include "DiscProtocol.h"

// Mode whose name (DiscModeNames) equals text without regard to case; any other text
// gives Broadcast.
uint8_t DiscoverModeFromName(const std::string& text);

// Arguments after the program name, in order: "/S" gives Scan Subnet, "/M" Multicast;
// an argument containing "/P" sets the port from the text after it and ends the reading
// unless that number's low 16 bits are 0, in which case it is ignored.
void ApplyDiscoverArgs(const std::vector<std::string>& args, uint8_t& mode, uint16_t& port);

// A range with a 0 bound or a start above its end is no range: both become 0.
void NormalizeRange(uint32_t& start, uint32_t& end);

class TAppIni;

// What the discovery pass is created with.
struct TDiscoverSetup {
  uint8_t Mode = dmBroadcast;
  uint16_t Port = DefaultDiscPort;
  uint32_t RangeStart = 0;  // Scan Range only, else 0
  uint32_t RangeEnd = 0;
};

// In this order: IPPort (taken modulo 65536), DiscoverMode, the command line, and in
// mode Scan Range the range from the settings, cleared when it is no range.
TDiscoverSetup ResolveDiscoverSetup(const TAppIni& ini, const std::vector<std::string>& args);

constexpr int ListSecondsDefault = 6;
constexpr int ListSecondsMax = 86400;

struct TListOptions {
  bool List = false;                  // "--list" given: no window, CSV on standard output
  int Seconds = ListSecondsDefault;   // "--seconds N" or "--seconds=N", 0..ListSecondsMax
  std::string Error;                  // set when an option is malformed; says what to do
};

TListOptions ParseListOptions(const std::vector<std::string>& args);
