#pragma once
// Traffic's settings file: the four tuning values the user edits by hand, the
// remembered TCP endpoints and the serial device names. Every read goes to the
// file; every write is in the file when the call returns.
#include <memory>
#include <string>
#include <vector>

#include "toolkit/IniFile.h"
#include "traffic/core/WindowLayout.h"

namespace traffic {

constexpr const char* SettingsSection = "Settings";
constexpr const char* IPAddressesSection = "IP Addresses";
constexpr const char* SerialPortsSection = "Serial Ports";
constexpr const char* WindowSection = "Window";

constexpr int DefaultDuplicateTimeSec = 9;
constexpr bool DefaultDuplicateCRCCheck = true;
constexpr int DefaultLogRateSec = 0;  // log off
constexpr int DefaultPoints2Average = 8;
// The log timer runs LogRateSec * 1000 ms; larger values would overflow its 32-bit period.
constexpr int MaxLogRateSec = 2147483;
constexpr int MaxIPAddresses = 10;

// The program's path with its extension replaced by ".INI" (appended when it has none).
std::string SettingsFileName(const std::string& programPath);

class TrafficSettings {
 public:
  // Touches no file; the file comes into being with the first write. iniFile names
  // the file when it is not the one beside the program.
  explicit TrafficSettings(const std::string& programPath, const std::string& iniFile = "");
  const std::string& FileName() const { return ini_.FileName(); }

  // Values the file does not bound are clamped here, so no user divides by zero or
  // runs a timer with a negative period:
  // below 0 gives 0 (duplicates only within the same second).
  int ReadDuplicateTimeSec() const;
  // 0 off, any other integer on; anything else the default (on).
  bool ReadDuplicateCRCCheck() const;
  // Below 0 gives 0 (log off); above MaxLogRateSec gives MaxLogRateSec.
  int ReadLogRateSec() const;
  // Below 1 gives 1 (the running average divides by it).
  int ReadPoints2Average() const;

  // Appends the remembered endpoints, oldest first, to target (not cleared).
  void ReadIPAddresses(std::vector<std::string>& target) const;
  // Remembers "host|port" unless it is remembered already (letters a..z compared
  // without case); at most MaxIPAddresses, the oldest dropped first.
  // Raises toolkit::IniFileError when the file refuses the write.
  void AddIPAddress(const std::string& endpoint);

  // Device that serial port number portNo opens: the path under key portNo of
  // [Serial Ports], "" when none is set.
  std::string ReadSerialDevice(int portNo) const;
  // Remembers the device chosen for portNo; raises toolkit::IniFileError when refused.
  void WriteSerialDevice(int portNo, const std::string& device);

  // The main window's layout from [Window]; a value missing or out of range is left
  // unset, so the window keeps its default for it.
  WindowLayout ReadWindowLayout() const;
  // [Window] replaced by layout in one write; unset values are not written.
  // Raises toolkit::IniFileError when the file refuses the write.
  void WriteWindowLayout(const WindowLayout& layout);

 private:
  std::string FreeIPAddressKey(std::size_t first) const;
  toolkit::IniFile ini_;
};

// The settings object of the program at programPath; always succeeds.
std::unique_ptr<TrafficSettings> OpenSettingsFile(const std::string& programPath);
// The same for the running program.
std::unique_ptr<TrafficSettings> OpenSettingsFile();

// The device a serial port number opens without a [Serial Ports] entry: /dev/ttyS<n-1>.
std::string DefaultSerialDevice(int portNo);
// The configured device of portNo, else the default one.
std::string SerialDevice(const TrafficSettings& settings, int portNo);
// The serial port numbers 1..32 a link can be opened on.
constexpr int FirstSerialPort = 1;
constexpr int LastSerialPort = 32;
// The port number a device is opened under: the first whose device it is, else the
// first port (a link names itself after its number).
int SerialPortOf(const TrafficSettings& settings, const std::string& device);

}  // namespace traffic
