#pragma once
// Discover's settings file, read once at start and never written. By default
// "<program>.INI" beside the program; the program passes the folder it chose.
//   [Settings]  DiscoverMode, IPPort, StartIPRange, EndIPRange, ScanSubnetLimit
//   [Scan List] 1, 2, ...: the addresses and ranges "Scan List" probes
//   [Tools]     Telnet, HyperTerminal, Browser: command templates of the device commands
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "toolkit/IniSnapshot.h"

namespace discover {

// Keys of [Tools].
constexpr char ToolTelnet[] = "Telnet";
constexpr char ToolHyperTerminal[] = "HyperTerminal";
constexpr char ToolBrowser[] = "Browser";
// Defaults that work on a Debian desktop: the desktop's terminal running telnet, and a raw
// TCP session (netcat) in place of a serial terminal's TCP/IP connection. The browser has
// none: the desktop's own opens the address.
constexpr char DefaultTelnetCommand[] = "x-terminal-emulator -e telnet %IP% %PORT%";
constexpr char DefaultHyperTerminalCommand[] = "x-terminal-emulator -e nc %IP% %PORT%";

class DiscoverSettings {
 public:
  DiscoverSettings();
  ~DiscoverSettings();

  // Reads the file once; fileName empty: the running program's path with the extension
  // ".INI". Always true: a file that cannot be read reads as empty, and Problem() says why.
  bool Open(const std::string& fileName = "");
  void Close();

  const std::string& FileName() const { return fileName_; }
  // What to tell the user once about the file (refused, lines skipped); "" when all is well.
  std::string Problem() const;

  std::string ReadDiscoverMode() const;
  int32_t ReadIpPort() const;
  // IPv4 address as a number, first octet most significant; 0 when missing or bad.
  uint32_t ReadStartIpRange() const;
  uint32_t ReadEndIpRange() const;
  // Addresses swept per subnet in Scan Subnet; the default when missing or below 1.
  uint32_t ReadScanSubnetLimit() const;
  // The [Scan List] lines as written.
  std::vector<std::string> ReadScanListLines() const;
  // Command template of a tool in [Tools] (ToolTelnet, ToolHyperTerminal, ToolBrowser);
  // the default when the key is missing or blank.
  std::string ReadToolCommand(const std::string& tool) const;

 private:
  std::string ReadString(const char* section, const char* key, const std::string& def) const;

  std::string fileName_;
  std::unique_ptr<toolkit::IniSnapshot> ini_;
};

}  // namespace discover
