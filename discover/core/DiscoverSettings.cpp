/*
 * Wraps one IniSnapshot of the settings file behind typed readers with defaults. Open builds the
 * snapshot, by default from the program path with ".INI". Each reader checks ini_ and falls back
 * to its default when it is absent, as before Open or after Close.
 */
#include "discover/core/DiscoverSettings.h"

#include "discover/core/DiscoveryProtocol.h"
#include "discover/core/ScanList.h"
#include "discover/core/Subnets.h"
#include "toolkit/Paths.h"

namespace discover {

namespace {

const char* const SettingsSection = "Settings";
const char* const ToolsSection = "Tools";
const char* const SettingsExt = ".INI";

// Empty text and text of only spaces and tabs both count as blank.
bool IsBlank(const std::string& s) { return s.find_first_not_of(" \t") == std::string::npos; }

std::string DefaultToolCommand(const std::string& tool) {
  if (tool == ToolTelnet) return DefaultTelnetCommand;
  if (tool == ToolHyperTerminal) return DefaultHyperTerminalCommand;
  // Browser and any unknown tool have no default, so their command is "" when the key is missing
  // or blank.
  return "";
}

}  // namespace

DiscoverSettings::DiscoverSettings() = default;
DiscoverSettings::~DiscoverSettings() = default;

bool DiscoverSettings::Open(const std::string& fileName) {
  fileName_ = fileName.empty() ? toolkit::ReplaceExtension(toolkit::ProgramPath(), SettingsExt) : fileName;
  ini_ = std::make_unique<toolkit::IniSnapshot>(fileName_);
  return true;
}

void DiscoverSettings::Close() { ini_.reset(); }

std::string DiscoverSettings::Problem() const { return ini_ ? ini_->Problem() : ""; }

std::string DiscoverSettings::ReadString(const char* section, const char* key, const std::string& def) const {
  return ini_ ? ini_->ReadString(section, key, def) : def;
}

std::string DiscoverSettings::ReadDiscoverMode() const { return ReadString(SettingsSection, "DiscoverMode", ""); }

int32_t DiscoverSettings::ReadIpPort() const {
  // Without a snapshot the port is DefaultDiscoveryPort, and a missing key gives the same; any
  // integer read is returned as it is, and ResolveSetup keeps its low 16 bits.
  return ini_ ? ini_->ReadInteger(SettingsSection, "IPPort", DefaultDiscoveryPort) : DefaultDiscoveryPort;
}

uint32_t DiscoverSettings::ReadStartIpRange() const {
  return TextToIpv4(ReadString(SettingsSection, "StartIPRange", "0"));
}

uint32_t DiscoverSettings::ReadEndIpRange() const { return TextToIpv4(ReadString(SettingsSection, "EndIPRange", "0")); }

uint32_t DiscoverSettings::ReadScanSubnetLimit() const {
  const int32_t limit = ini_ ? ini_->ReadInteger(SettingsSection, "ScanSubnetLimit", DefaultSubnetLimit)
                             : static_cast<int32_t>(DefaultSubnetLimit);
  // Zero or a negative value such as -5 gives DefaultSubnetLimit; 1 and above are kept as they
  // are.
  return limit < 1 ? DefaultSubnetLimit : static_cast<uint32_t>(limit);
}

std::vector<std::string> DiscoverSettings::ReadScanListLines() const {
  return ini_ ? ini_->ReadSectionLines(ScanListSection) : std::vector<std::string>{};
}

std::string DiscoverSettings::ReadToolCommand(const std::string& tool) const {
  const std::string def = DefaultToolCommand(tool);
  const std::string value = ReadString(ToolsSection, tool.c_str(), def);
  // A value of only spaces or tabs, such as "Telnet=   ", falls back to the default just as a
  // missing key does.
  return IsBlank(value) ? def : value;
}

}  // namespace discover
