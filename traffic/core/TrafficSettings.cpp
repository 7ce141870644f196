#include "traffic/core/TrafficSettings.h"

#include <algorithm>

#include "toolkit/Text.h"
#include "toolkit/Paths.h"

namespace traffic {

namespace {

constexpr const char* KeyDuplicateTimeSec = "DuplicateTimeSec";
constexpr const char* KeyDuplicateCRCCheck = "DuplicateCRCCheck";
constexpr const char* KeyLogRateSec = "LogRateSec";
constexpr const char* KeyPoints2Average = "Points2Average";

// Text after the first '=' of a section line, or the whole line when it has none.
std::string ValueOfLine(const std::string& line) {
  const auto eq = line.find('=');
  if (eq == std::string::npos) return line;
  const auto start = line.find_first_not_of(" \t", eq + 1);
  return start == std::string::npos ? "" : line.substr(start);
}

}  // namespace

std::string SettingsFileName(const std::string& programPath) {
  return toolkit::ReplaceExtension(programPath, ".INI");
}

TrafficSettings::TrafficSettings(const std::string& programPath, const std::string& iniFile)
    : ini_(iniFile.empty() ? SettingsFileName(programPath) : iniFile) {}

int TrafficSettings::ReadDuplicateTimeSec() const {
  return std::max(0, ini_.ReadInteger(SettingsSection, KeyDuplicateTimeSec,
                                      DefaultDuplicateTimeSec));
}

bool TrafficSettings::ReadDuplicateCRCCheck() const {
  return ini_.ReadBool(SettingsSection, KeyDuplicateCRCCheck, DefaultDuplicateCRCCheck);
}

int TrafficSettings::ReadLogRateSec() const {
  return std::clamp(ini_.ReadInteger(SettingsSection, KeyLogRateSec, DefaultLogRateSec), 0,
                    MaxLogRateSec);
}

int TrafficSettings::ReadPoints2Average() const {
  return std::max(1, ini_.ReadInteger(SettingsSection, KeyPoints2Average,
                                      DefaultPoints2Average));
}

void TrafficSettings::ReadIPAddresses(std::vector<std::string>& target) const {
  for (const std::string& line : ini_.ReadSectionLines(IPAddressesSection))
    target.push_back(ValueOfLine(line));
}

// Key count + 1, unless a hand-edited section with gaps already uses it: then the
// next unused number, so adding an endpoint never overwrites a remembered one.
std::string TrafficSettings::FreeIPAddressKey(std::size_t first) const {
  const std::string unused = "\x01unused";
  std::size_t n = first;
  while (ini_.ReadString(IPAddressesSection, std::to_string(n), unused) != unused) ++n;
  return std::to_string(n);
}

void TrafficSettings::AddIPAddress(const std::string& endpoint) {
  std::vector<std::string> list;
  ReadIPAddresses(list);
  const std::string wanted = toolkit::UpperAscii(endpoint);
  for (const std::string& known : list)
    if (toolkit::UpperAscii(known) == wanted) return;  // stays where it is

  if (list.size() < static_cast<std::size_t>(MaxIPAddresses)) {
    ini_.WriteString(IPAddressesSection, FreeIPAddressKey(list.size() + 1), endpoint);
    return;
  }
  // Full: keep the newest MaxIPAddresses - 1 (a hand-edited list may hold more),
  // add the new one, and write them under "0".."9" in one replace, so a refused
  // write loses nothing.
  list.erase(list.begin(), list.end() - (MaxIPAddresses - 1));
  list.push_back(endpoint);
  std::vector<std::pair<std::string, std::string>> keys;
  for (std::size_t i = 0; i < list.size(); ++i) keys.emplace_back(std::to_string(i), list[i]);
  ini_.ReplaceSection(IPAddressesSection, keys);
}

std::string TrafficSettings::ReadSerialDevice(int portNo) const {
  return ini_.ReadString(SerialPortsSection, std::to_string(portNo), "");
}

void TrafficSettings::WriteSerialDevice(int portNo, const std::string& device) {
  ini_.WriteString(SerialPortsSection, std::to_string(portNo), device);
}

std::unique_ptr<TrafficSettings> OpenSettingsFile(const std::string& programPath) {
  return std::make_unique<TrafficSettings>(programPath);
}

std::unique_ptr<TrafficSettings> OpenSettingsFile() { return OpenSettingsFile(toolkit::ProgramPath()); }

std::string DefaultSerialDevice(int portNo) { return "/dev/ttyS" + std::to_string(portNo - 1); }

std::string SerialDevice(const TrafficSettings& settings, int portNo) {
  const std::string device = settings.ReadSerialDevice(portNo);
  return device.empty() ? DefaultSerialDevice(portNo) : device;
}

int SerialPortOf(const TrafficSettings& settings, const std::string& device) {
  for (int port = FirstSerialPort; port <= LastSerialPort; ++port) {
    if (SerialDevice(settings, port) == device) return port;
  }
  return FirstSerialPort;
}

}  // namespace traffic
