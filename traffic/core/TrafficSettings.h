#pragma once
// Traffic's settings file: the tuning values the user edits by hand, the remembered TCP
// endpoints and the serial device names. The start-up values come from one reading of
// the file (ReadAll); every write is in the file when the call returns. A file that is
// refused (too large, not a file) reads as defaults and is never written over.
#include <memory>
#include <string>
#include <vector>

#include "toolkit/IniFile.h"
#include "traffic/core/SilenceDetector.h"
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
constexpr int DefaultReconnectSec = 0;  // lost links stay closed
// The log timer runs LogRateSec * 1000 ms; larger values would overflow its 32-bit period.
constexpr int MaxLogRateSec = 2147483;
constexpr int MaxIPAddresses = 10;

// The program's path with its extension replaced by ".INI" (appended when it has none).
std::string SettingsFileName(const std::string& programPath);

// What the window needs at start, from one reading of the file. Values the file does
// not bound are clamped, so no user divides by zero or runs a timer with a negative
// period.
struct StartSettings {
  int DuplicateTimeSec = DefaultDuplicateTimeSec;     // below 0 gives 0 (same second only)
  bool DuplicateCRCCheck = DefaultDuplicateCRCCheck;  // 0 off, other integers on
  int LogRateSec = DefaultLogRateSec;                 // below 0 gives 0 (off), at most MaxLogRateSec
  int Points2Average = DefaultPoints2Average;         // below 1 gives 1 (the average divides by it)
  int ReconnectSec = DefaultReconnectSec;             // below 0 gives 0 (off)
  double SilenceFactor = DefaultSilenceFactor;        // 0 (or below): no silence alarm; else at least 1
  int SilenceMinSec = DefaultSilenceMinSec;           // below 0 gives 0
  std::vector<std::string> IPAddresses;               // the newest MaxIPAddresses, oldest first
  WindowLayout Layout;                                // the main window's, from [Window]
  std::string Problem;                                // what to tell the user about the file, once; "" when read whole
  bool Refused = false;                               // the file was not read: defaults apply, and it is never written
};

class TrafficSettings {
 public:
  // Touches no file; the file comes into being with the first write. iniFile names
  // the file when it is not the one beside the program.
  explicit TrafficSettings(const std::string& programPath, const std::string& iniFile = "");
  const std::string& FileName() const { return ini_.FileName(); }

  [[nodiscard]] StartSettings ReadAll() const;

  // The remembered endpoints, oldest first: the newest MaxIPAddresses, however many
  // lines a hand-edited file holds.
  [[nodiscard]] std::vector<std::string> ReadIPAddresses() const;
  // Remembers "host|port" unless it is remembered already (letters a..z compared
  // without case); at most MaxIPAddresses, the oldest dropped first.
  // Raises toolkit::IniFileError when the file refuses the write (IniFileRefusedError
  // when the file there was refused and is left as it is).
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
