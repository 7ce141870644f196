/*
 * Decides the discovery mode and port from the settings and the command line, and reads the
 * options of the window-less listing mode. ResolveDiscoverSetup reads the port and mode from the
 * settings and lets ApplyDiscoverArgs override them. Only in Scan Range does it read the address
 * range and pass it through NormalizeRange. ParseListOptions works apart from these: it scans for
 * "--list", then reads "--seconds" through ReadSeconds and stops at the first bad value.
 */
#include "DiscoverArgs.h"

#include "AppIni.h"
#include "toolkit/Text.h"

namespace {

const char* const PortOption = "/P";
const char* const ListOption = "--list";
const char* const SecondsOption = "--seconds";

// On failure Seconds keeps its previous value and Error holds the message; a negative number, or
// one above ListSecondsMax such as 90000, fails just like text that is no number.
bool ReadSeconds(const std::string& text, TListOptions& options) {
  int32_t seconds = 0;
  if (!toolkit::TryStrToInt(text, seconds) || seconds < 0 || seconds > ListSecondsMax) {
    options.Error = "Bad value \"" + text + "\" for --seconds: give a whole number of seconds from 0 to " +
                    std::to_string(ListSecondsMax) + ".";
    return false;
  }
  options.Seconds = seconds;
  return true;
}

}  // namespace

uint8_t DiscoverModeFromName(const std::string& text) {
  // Both sides are upper-cased, so "multicast" and "MULTICAST" match the same table entry.
  const std::string wanted = toolkit::UpperAscii(text);
  for (int mode = 0; mode < DiscModeCount; ++mode) {
    if (wanted == toolkit::UpperAscii(DiscModeNames[mode])) return static_cast<uint8_t>(mode);
  }
  return dmBroadcast;
}

void ApplyDiscoverArgs(const std::vector<std::string>& args, uint8_t& mode, uint16_t& port) {
  for (const std::string& arg : args) {
    const std::string upper = toolkit::UpperAscii(arg);
    const std::size_t at = upper.find(PortOption);
    if (at != std::string::npos) {
      // The text after "/P" is cut to its low 16 bits: "/P70000" gives 4464, while "/P65536" gives
      // 0 and a non-number gives the default 0, so those two are skipped and reading goes on.
      const auto value = static_cast<uint16_t>(
          static_cast<uint32_t>(toolkit::StrToIntDef(upper.substr(at + 2), 0)) & 0xFFFFu);
      if (value != 0) {
        port = value;
        return;
      }
    } else if (upper == "/S") {
      mode = dmScanSubnet;
    } else if (upper == "/M") {
      mode = dmMulticast;
    }
  }
}

void NormalizeRange(uint32_t& start, uint32_t& end) {
  if (start == 0 || end == 0 || start > end) start = end = 0;
}

TDiscoverSetup ResolveDiscoverSetup(const TAppIni& ini, const std::vector<std::string>& args) {
  TDiscoverSetup setup;
  setup.Port = static_cast<uint16_t>(static_cast<uint32_t>(ini.ReadIPPort()) & 0xFFFFu);
  setup.Mode = DiscoverModeFromName(ini.ReadDiscoverMode());
  ApplyDiscoverArgs(args, setup.Mode, setup.Port);
  if (setup.Mode != dmScanRange) return setup;
  setup.RangeStart = ini.ReadStartIPRange();
  setup.RangeEnd = ini.ReadEndIPRange();
  NormalizeRange(setup.RangeStart, setup.RangeEnd);
  return setup;
}

TListOptions ParseListOptions(const std::vector<std::string>& args) {
  TListOptions options;
  // Known first, so that a bad option before "--list" is reported instead of opening a window.
  for (const std::string& arg : args)
    if (arg == ListOption) options.List = true;
  const std::string secondsEq = std::string(SecondsOption) + "=";
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == ListOption) {
      continue;
    } else if (arg == SecondsOption) {
      if (i + 1 >= args.size()) {
        options.Error = "--seconds needs a number of seconds, for example --seconds 10.";
        return options;
      }
      // The next argument is taken as the value even when it is another option, so "--seconds
      // --list" reports "--list" as a bad value.
      if (!ReadSeconds(args[++i], options)) return options;
    } else if (arg.rfind(secondsEq, 0) == 0) {
      if (!ReadSeconds(arg.substr(secondsEq.size()), options)) return options;
    }
  }
  return options;
}
