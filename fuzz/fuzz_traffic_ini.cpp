// Traffic's settings file: any bytes as Traffic.INI, read through the program's settings
// reader, changed once (a key written, an endpoint remembered, a serial device set, a
// section replaced or erased) and read back. What must hold beside "no crash, no hang":
// - reads leave the file as it was;
// - every value reads as a one-pass view of the file says (first section of a name, its
//   first key line), the tuning values clamped to their documented ranges;
// - a change that succeeds reads back as written (values trimmed of blanks) and leaves
//   every other key reading as before; a change that fails leaves the file's bytes alone.
//
// Input: the change and its texts from the front, what kind of change from the back, the
// file's bytes last.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "IniFuzzing.h"
#include "toolkit/IniFile.h"
#include "traffic/core/TrafficSettings.h"

using namespace traffic;
using ini_fuzzing::IniView;

namespace {

constexpr std::size_t MaxNameLength = 24;
constexpr std::size_t MaxValueLength = 48;

void Require(bool holds, const std::string& what) {
  if (!holds) ini_fuzzing::Fail("fuzz_traffic_ini", what);
}

struct Readings {
  StartSettings Start;
  std::string SerialDevice;
};

// A key's value as the view of the file says, or def.
int32_t ViewInteger(const IniView& view, const char* key, int32_t def) {
  const auto found = view.find(ini_fuzzing::ViewKey(SettingsSection, key));
  int32_t value = 0;
  return found != view.end() && toolkit::TryStrToInt(found->second, value) ? value : def;
}

// Reads everything through the program's reader and compares it with the file's view:
// the tuning values as the view says, clamped to their documented ranges.
Readings ReadAll(const TrafficSettings& settings, int portNo, const IniView& view) {
  const Readings r{.Start = settings.ReadAll(), .SerialDevice = settings.ReadSerialDevice(portNo)};
  const StartSettings& s = r.Start;
  Require(s.DuplicateTimeSec == std::max(0, ViewInteger(view, "DuplicateTimeSec", DefaultDuplicateTimeSec)),
          "DuplicateTimeSec differs from the file");
  Require(s.DuplicateCRCCheck == (ViewInteger(view, "DuplicateCRCCheck", 1) != 0),
          "DuplicateCRCCheck differs from the file");
  Require(s.LogRateSec == std::clamp(ViewInteger(view, "LogRateSec", DefaultLogRateSec), 0, MaxLogRateSec),
          "LogRateSec differs from the file");
  Require(s.Points2Average == std::max(1, ViewInteger(view, "Points2Average", DefaultPoints2Average)),
          "Points2Average differs from the file");
  Require(s.ReconnectSec == std::max(0, ViewInteger(view, "ReconnectSec", DefaultReconnectSec)),
          "ReconnectSec differs from the file");
  Require(s.IPAddresses == settings.ReadIPAddresses(), "the endpoints read at start differ");
  Require(s.IPAddresses.size() <= static_cast<std::size_t>(MaxIPAddresses), "more than the newest endpoints");
  const auto device = view.find(ini_fuzzing::ViewKey(SerialPortsSection, std::to_string(portNo)));
  Require(r.SerialDevice == (device == view.end() ? "" : device->second), "a serial device differs from the file");
  return r;
}

std::string Trimmed(const std::string& text) { return std::string(toolkit::TrimIniBlanks(text)); }

// Every key of before except those of section reads the same in after.
void RequireOthersKept(const IniView& before, const IniView& after,
                       const std::pair<std::string, std::string>& changed) {
  for (const auto& [key, value] : before) {
    if (key == changed) continue;
    const auto found = after.find(key);
    Require(found != after.end() && found->second == value,
            "a key the change did not name changed: [" + key.first + "] " + key.second);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string program = ini_fuzzing::ScratchFolder() + "/Traffic";
  static const std::string file = SettingsFileName(program);
  FuzzedDataProvider input(data, size);
  const uint8_t change = input.ConsumeIntegral<uint8_t>() % 5;
  const int portNo = input.ConsumeIntegralInRange(0, 40);
  const std::string section = input.ConsumeRandomLengthString(MaxNameLength);
  const std::string key = input.ConsumeRandomLengthString(MaxNameLength);
  const std::string value = input.ConsumeRandomLengthString(MaxValueLength);
  const std::string bytes = input.ConsumeRemainingBytesAsString();
  ini_fuzzing::WriteWholeFile(file, bytes);

  TrafficSettings settings(program);
  const IniView before = ini_fuzzing::ViewOf(bytes);
  const Readings first = ReadAll(settings, portNo, before);
  Require(ini_fuzzing::ReadWholeFile(file) == bytes, "reading changed the file");

  toolkit::IniFile ini(file);
  std::pair<std::string, std::string> changed = ini_fuzzing::ViewKey(section, key);
  try {
    switch (change) {
      case 0:
        ini.WriteString(section, key, value);
        Require(ini.ReadString(section, key, "\x01none") == Trimmed(value), "a written key reads back otherwise");
        break;
      case 1: {
        settings.AddIPAddress(value);
        const std::vector<std::string> endpoints = settings.ReadIPAddresses();
        const std::string wanted = toolkit::UpperAscii(Trimmed(value));
        Require(std::any_of(endpoints.begin(), endpoints.end(),
                            [&](const std::string& e) { return toolkit::UpperAscii(e) == wanted; }),
                "a remembered endpoint is not read back");
        Require(endpoints.size() <= std::max<std::size_t>(first.Start.IPAddresses.size() + 1, MaxIPAddresses),
                "more endpoints than remembered and added");
        changed = {toolkit::UpperAscii(IPAddressesSection), ""};
        break;
      }
      case 2:
        settings.WriteSerialDevice(portNo, value);
        Require(settings.ReadSerialDevice(portNo) == Trimmed(value), "a serial device reads back otherwise");
        changed = ini_fuzzing::ViewKey(SerialPortsSection, std::to_string(portNo));
        break;
      case 3: {
        const std::vector<std::pair<std::string, std::string>> keys{{key, value}, {"Second", section}};
        ini.ReplaceSection(section, keys);
        // Key lines read back whole, trimmed of blanks, keys trimmed when written.
        const std::vector<std::string> expected{Trimmed(Trimmed(key) + "=" + value), Trimmed("Second=" + section)};
        Require(ini.ReadSectionLines(section) == expected, "a replaced section reads back otherwise");
        changed = {ini_fuzzing::ViewKey(section, "").first, ""};
        break;
      }
      default:
        ini.EraseSection(section);
        Require(!ini.SectionExists(section), "an erased section is still there");
        changed = {ini_fuzzing::ViewKey(section, "").first, ""};
        break;
    }
  } catch (const toolkit::IniFileError&) {
    Require(ini_fuzzing::ReadWholeFile(file) == bytes, "a refused change altered the file");
    return 0;
  }

  const std::string written = ini_fuzzing::ReadWholeFile(file);
  const IniView after = ini_fuzzing::ViewOf(written);
  if (changed.second.empty()) {
    // A whole section changed: every key outside it reads as before.
    IniView outside;
    for (const auto& entry : before)
      if (entry.first.first != changed.first) outside.insert(entry);
    RequireOthersKept(outside, after, changed);
  } else {
    RequireOthersKept(before, after, changed);
  }
  ReadAll(settings, portNo, after);
  Require(ini_fuzzing::ReadWholeFile(file) == written, "reading changed the file");
  return 0;
}
