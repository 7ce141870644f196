// Discover's settings file: any bytes as Discover.INI, read through the program's
// settings reader and resolved into the discovery setup, then one of its keys written
// through the INI writer and everything read back. What must hold beside "no crash, no
// hang": reads leave the file alone; every setting reads as a one-pass view of the file
// says; the setup has a known mode and a range that is none or ordered; after the write
// the file says exactly what it said before plus the key written (its value trimmed of
// blanks); a refused write leaves the file's bytes alone.
//
// Input: which key and its value from the front, the file's bytes after them.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <string>
#include <vector>

#include "IniFuzzing.h"
#include "discover/core/DiscoverOptions.h"
#include "discover/core/DiscoverSettings.h"
#include "discover/core/DiscoveryProtocol.h"
#include "toolkit/IniFile.h"

using namespace discover;
using ini_fuzzing::IniView;

namespace {

constexpr std::size_t MaxValueLength = 48;

void Require(bool holds, const std::string& what) {
  if (!holds) ini_fuzzing::Fail("fuzz_discover_ini", what);
}

std::string Trimmed(const std::string& text) { return std::string(toolkit::TrimIniBlanks(text)); }

bool IsBlank(const std::string& text) { return text.find_first_not_of(" \t") == std::string::npos; }

std::string ViewString(const IniView& view, const char* section, const char* key, const std::string& def) {
  const auto found = view.find(ini_fuzzing::ViewKey(section, key));
  return found == view.end() ? def : found->second;
}

// Reads everything through the program's reader and compares it with the file's view;
// the setup resolved from it has a known mode and a range that is none or ordered.
void ReadAll(const DiscoverSettings& settings, const IniView& view) {
  Require(settings.ReadDiscoverMode() == ViewString(view, "Settings", "DiscoverMode", ""),
          "DiscoverMode differs from the file");
  int32_t port = 0;
  const bool portGiven = toolkit::TryStrToInt(ViewString(view, "Settings", "IPPort", ""), port);
  Require(settings.ReadIpPort() == (portGiven ? port : DefaultDiscoveryPort), "IPPort differs from the file");
  Require(settings.ReadStartIpRange() == TextToIpv4(ViewString(view, "Settings", "StartIPRange", "0")),
          "StartIPRange differs from the file");
  Require(settings.ReadEndIpRange() == TextToIpv4(ViewString(view, "Settings", "EndIPRange", "0")),
          "EndIPRange differs from the file");
  for (const char* tool : {ToolTelnet, ToolHyperTerminal}) {
    const std::string def = tool == std::string(ToolTelnet) ? DefaultTelnetCommand : DefaultHyperTerminalCommand;
    const std::string value = ViewString(view, "Tools", tool, def);
    Require(settings.ReadToolCommand(tool) == (IsBlank(value) ? def : value), "a tool command differs from the file");
  }
  const DiscoverySetup setup = ResolveSetup(settings, {});
  Require(static_cast<int>(setup.Mode) < DiscoveryModeCount, "an unknown discovery mode");
  Require(setup.Port == static_cast<uint16_t>((portGiven ? port : DefaultDiscoveryPort) & 0xFFFF),
          "the port is not IPPort modulo 65536");
  Require(
      (setup.Range.Start == 0 && setup.Range.End == 0) ||
          (setup.Mode == DiscoveryMode::ScanRange && setup.Range.Start != 0 && setup.Range.Start <= setup.Range.End),
      "a range that is not ordered or outside Scan Range");
}

struct Key {
  const char* Section;
  const char* Name;
};
constexpr Key Keys[] = {{"Settings", "DiscoverMode"}, {"Settings", "IPPort"}, {"Settings", "StartIPRange"},
                        {"Settings", "EndIPRange"},   {"Tools", ToolTelnet},  {"Tools", ToolHyperTerminal}};
constexpr int KeyCount = sizeof Keys / sizeof Keys[0];

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string file = ini_fuzzing::ScratchFolder() + "/Discover.INI";
  FuzzedDataProvider input(data, size);
  const int which = input.ConsumeIntegralInRange(0, KeyCount - 1);
  const std::string value = input.ConsumeRandomLengthString(MaxValueLength);
  const std::string bytes = input.ConsumeRemainingBytesAsString();
  ini_fuzzing::WriteWholeFile(file, bytes);

  DiscoverSettings settings;
  Require(settings.Open(file), "the settings file cannot be opened");
  const IniView before = ini_fuzzing::ViewOf(bytes);
  ReadAll(settings, before);
  Require(ini_fuzzing::ReadWholeFile(file) == bytes, "reading changed the file");

  toolkit::IniFile ini(file);
  const Key& key = Keys[which];
  try {
    ini.WriteString(key.Section, key.Name, value);
  } catch (const toolkit::IniFileError&) {
    Require(ini_fuzzing::ReadWholeFile(file) == bytes, "a refused write altered the file");
    return 0;
  }
  IniView expected = before;
  expected[ini_fuzzing::ViewKey(key.Section, key.Name)] = Trimmed(value);
  const IniView after = ini_fuzzing::ViewOf(ini_fuzzing::ReadWholeFile(file));
  Require(after == expected, "the file says otherwise than the one key written");
  // The program reads its settings once, at its start: a new start reads the write.
  DiscoverSettings restarted;
  Require(restarted.Open(file), "the settings file cannot be opened again");
  ReadAll(restarted, after);
  return 0;
}
