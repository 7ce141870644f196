#include "discover/core/DiscoverSettings.h"

#include <exception>

#include "discover/core/DiscoveryProtocol.h"
#include "toolkit/Paths.h"

namespace discover {

namespace {

const char* const SettingsSection = "Settings";
const char* const ToolsSection = "Tools";
const char* const SettingsExt = ".INI";

bool IsBlank(const std::string& s) { return s.find_first_not_of(" \t") == std::string::npos; }

}  // namespace

DiscoverSettings::DiscoverSettings() = default;
DiscoverSettings::~DiscoverSettings() = default;

bool DiscoverSettings::Open(const std::string& fileName) {
  try {
    ini_ = std::make_unique<toolkit::IniFile>(
        fileName.empty() ? toolkit::ReplaceExtension(toolkit::ProgramPath(), SettingsExt) : fileName);
  } catch (const std::exception&) {
    ini_.reset();
    return false;
  }
  return true;
}

void DiscoverSettings::Close() { ini_.reset(); }

std::string DiscoverSettings::ReadString(const char* section, const char* key, const std::string& def) const {
  return ini_ ? ini_->ReadString(section, key, def) : def;
}

std::string DiscoverSettings::ReadDiscoverMode() const { return ReadString(SettingsSection, "DiscoverMode", ""); }

int32_t DiscoverSettings::ReadIpPort() const {
  return ini_ ? ini_->ReadInteger(SettingsSection, "IPPort", DefaultDiscoveryPort) : DefaultDiscoveryPort;
}

uint32_t DiscoverSettings::ReadStartIpRange() const {
  return TextToIpv4(ReadString(SettingsSection, "StartIPRange", "0"));
}

uint32_t DiscoverSettings::ReadEndIpRange() const {
  return TextToIpv4(ReadString(SettingsSection, "EndIPRange", "0"));
}

std::string DiscoverSettings::ReadToolCommand(const std::string& tool) const {
  const std::string def =
      tool == ToolTelnet ? DefaultTelnetCommand : (tool == ToolHyperTerminal ? DefaultHyperTerminalCommand : "");
  const std::string value = ReadString(ToolsSection, tool.c_str(), def);
  return IsBlank(value) ? def : value;
}

}  // namespace discover
