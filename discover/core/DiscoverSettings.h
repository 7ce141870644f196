#pragma once
// Discover's settings file: "<program>.INI" beside the program, read only, never written.
//   [Settings] DiscoverMode, IPPort, StartIPRange, EndIPRange
//   [Tools]    Telnet, HyperTerminal: command templates for the two terminal commands
#include <cstdint>
#include <memory>
#include <string>

#include "toolkit/IniFile.h"

namespace discover {

// Keys of [Tools].
constexpr char ToolTelnet[] = "Telnet";
constexpr char ToolHyperTerminal[] = "HyperTerminal";
// Defaults that work on a Debian desktop: the desktop's terminal running telnet, and a raw
// TCP session (netcat) in place of a serial terminal's TCP/IP connection.
constexpr char DefaultTelnetCommand[] = "x-terminal-emulator -e telnet %IP% %PORT%";
constexpr char DefaultHyperTerminalCommand[] = "x-terminal-emulator -e nc %IP% %PORT%";

class DiscoverSettings {
 public:
  DiscoverSettings();
  ~DiscoverSettings();

  // fileName empty: the running program's path with the extension ".INI". False when
  // the settings object cannot be created; every read then gives its default.
  bool Open(const std::string& fileName = "");
  void Close();

  std::string ReadDiscoverMode() const;
  int32_t ReadIpPort() const;
  // IPv4 address as a number, first octet most significant; 0 when missing or bad.
  uint32_t ReadStartIpRange() const;
  uint32_t ReadEndIpRange() const;
  // Command template of a tool in [Tools] (ToolTelnet, ToolHyperTerminal); the default
  // when the key is missing or blank.
  std::string ReadToolCommand(const std::string& tool) const;

 private:
  std::string ReadString(const char* section, const char* key, const std::string& def) const;

  std::unique_ptr<toolkit::IniFile> ini_;
};

}  // namespace discover
