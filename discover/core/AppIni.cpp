/*
 * Reads Discover's settings from an INI file: the discovery mode, the port, the scan range and the
 * commands of external tools. Values come from the file only after OpenSettingsFile has succeeded;
 * with no file open, or after CloseSettingsFile, every reader returns its default.
 */
#include "AppIni.h"

#include <exception>

#include "DiscProtocol.h"
#include "toolkit/IniFile.h"
#include "toolkit/Text.h"
#include "toolkit/Paths.h"

namespace {

const char* const SettingsSection = "Settings";
const char* const ToolsSection = "Tools";
const char* const SettingsExt = ".INI";

bool IsBlank(const std::string& s) { return s.find_first_not_of(" \t") == std::string::npos; }

}  // namespace

TAppIni::TAppIni() = default;
TAppIni::~TAppIni() = default;

bool TAppIni::OpenSettingsFile(const std::string& fileName) {
  try {
    // An empty name means the program's own path with its extension replaced by .INI.
    ini_ = std::make_unique<toolkit::IniFile>(fileName.empty() ? toolkit::ReplaceExtension(toolkit::ProgramPath(), SettingsExt)
                                                       : fileName);
  } catch (const std::exception&) {
    // A file that cannot be opened leaves no file open, so later reads give their defaults.
    ini_.reset();
    return false;
  }
  return true;
}

void TAppIni::CloseSettingsFile() { ini_.reset(); }

std::string TAppIni::ReadString(const char* section, const char* key, const std::string& def) const {
  return ini_ ? ini_->ReadString(section, key, def) : def;
}

std::string TAppIni::ReadDiscoverMode() const { return ReadString(SettingsSection, "DiscoverMode", ""); }

int32_t TAppIni::ReadIPPort() const {
  return ini_ ? ini_->ReadInteger(SettingsSection, "IPPort", DefaultIPPort) : DefaultIPPort;
}

uint32_t TAppIni::ReadStartIPRange() const {
  // A missing key gives "0", which parses to address 0, as does any text that is not an address.
  return StrToIPv4(ReadString(SettingsSection, "StartIPRange", "0"));
}

uint32_t TAppIni::ReadEndIPRange() const {
  return StrToIPv4(ReadString(SettingsSection, "EndIPRange", "0"));
}

std::string TAppIni::ReadToolCommand(const std::string& tool) const {
  const std::string def =
      tool == ToolTelnet ? DefaultTelnetCommand
                         : (tool == ToolHyperTerminal ? DefaultHyperTerminalCommand : "");
  const std::string value = ReadString(ToolsSection, tool.c_str(), def);
  // A value of only spaces and tabs counts as unset, so Telnet and HyperTerminal fall back to
  // their built-in commands and other tools get an empty command.
  return IsBlank(value) ? def : value;
}
