/*
 * Reads and writes Traffic's INI settings. Every read takes a fresh snapshot through Load and
 * parses it, clamping numbers into range and leaving unset what is missing or malformed, so a
 * damaged file gives defaults rather than errors. Writes go through the settings object either one
 * key at a time (serial devices, an endpoint added while there is room) or as a whole-section
 * replace (the window layout, a full endpoint list). Serial-port numbers map to device paths, with
 * a /dev/ttyS default.
 */
#include "traffic/core/TrafficSettings.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <optional>

#include "toolkit/Text.h"
#include "toolkit/Paths.h"

namespace traffic {

namespace {

// Names as stored in the settings section; renaming one leaves values already saved under the old
// name unread.
constexpr const char* KeyDuplicateTimeSec = "DuplicateTimeSec";
constexpr const char* KeyDuplicateCRCCheck = "DuplicateCRCCheck";
constexpr const char* KeyLogRateSec = "LogRateSec";
constexpr const char* KeyPoints2Average = "Points2Average";
constexpr const char* KeyReconnectSec = "ReconnectSec";
constexpr const char* KeySilenceFactor = "SilenceFactor";
constexpr const char* KeySilenceMinSec = "SilenceMinSec";

// Keys of the window section, written together by WriteWindowLayout and read back by LayoutIn.
constexpr const char* KeyLeft = "Left";
constexpr const char* KeyTop = "Top";
constexpr const char* KeyWidth = "Width";
constexpr const char* KeyHeight = "Height";
constexpr const char* KeyMaximized = "Maximized";
constexpr const char* KeyListTreeSizes = "ListTreeSizes";
constexpr const char* KeyLogSizes = "LogSizes";
constexpr const char* KeyLogPane = "LogPane";
constexpr const char* KeyColumnWidths = "ColumnWidths";
constexpr const char* KeySortColumn = "SortColumn";
constexpr const char* KeySortReverse = "SortReverse";
constexpr const char* KeySecondColumn = "SecondColumn";
constexpr const char* KeySecondReverse = "SecondReverse";
constexpr const char* KeyNaturalSort = "NaturalSort";
// Each splitter has two panes, so its sizes must list exactly two numbers.
constexpr int SplitterPanes = 2;
// Far beyond any screen; a larger figure is a damaged or mistyped value.
constexpr int MaxPixels = 100000;

// Text after the first '=' of a section line, or the whole line when it has none.
std::string ValueOfLine(const std::string& line) {
  const auto eq = line.find('=');
  if (eq == std::string::npos) return line;
  const auto start = line.find_first_not_of(" \t", eq + 1);
  return start == std::string::npos ? "" : line.substr(start);
}

// "n,n,...": exactly count integers within 0..MaxPixels, else empty.
std::vector<int> ReadSizes(const toolkit::IniSnapshot& ini, const char* key, std::size_t count) {
  const std::string text = ini.ReadString(WindowSection, key, "");
  std::vector<int> sizes;
  // When no comma is left, comma - start is huge and substr takes the rest. "300, 500" gives {300,
  // 500}; "300,abc" or "300,-1" drops the whole value.
  for (std::size_t start = 0; !text.empty();) {
    const std::size_t comma = text.find(',', start);
    int32_t value = 0;
    if (!toolkit::TryStrToInt(toolkit::Trim(text.substr(start, comma - start)), value) || value < 0 ||
        value > MaxPixels)
      return {};
    sizes.push_back(value);
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  // A wrong count also drops the whole value, for instance three widths where four columns are
  // expected, so no size is applied to the wrong pane or column.
  return sizes.size() == count ? sizes : std::vector<int>{};
}

std::string SizesText(const std::vector<int>& sizes) {
  std::string text;
  for (int size : sizes) {
    if (!text.empty()) text += ',';
    text += std::to_string(size);
  }
  return text;
}

std::optional<SensorColumn> ReadColumn(const toolkit::IniSnapshot& ini, const char* key) {
  return ColumnAt(ini.ReadInteger(WindowSection, key, -1));
}

// The newest MaxIPAddresses endpoints of the section, oldest first.
std::vector<std::string> IPAddressesIn(const toolkit::IniSnapshot& ini) {
  const std::vector<std::string> lines = ini.ReadSectionLines(IPAddressesSection);
  const std::size_t first = lines.size() > static_cast<std::size_t>(MaxIPAddresses)
                                ? lines.size() - static_cast<std::size_t>(MaxIPAddresses)
                                : 0;
  std::vector<std::string> endpoints;
  endpoints.reserve(lines.size() - first);
  for (std::size_t i = first; i < lines.size(); ++i) endpoints.push_back(ValueOfLine(lines[i]));
  return endpoints;
}

// Key count + 1, unless a hand-edited section with gaps already uses it: then the
// next unused number, so adding an endpoint never overwrites a remembered one.
std::string FreeIPAddressKey(const toolkit::IniSnapshot& ini, std::size_t first) {
  // A default that no stored value would equal, so a key that exists, even with an empty value,
  // reads as taken.
  const std::string unused = "\x01unused";
  std::size_t n = first;
  while (ini.ReadString(IPAddressesSection, std::to_string(n), unused) != unused) ++n;
  return std::to_string(n);
}

// SilenceFactor: a decimal number such as 3 or 2.5; 0 or below turns the alarm off, a
// factor between 0 and 1 counts as 1 (a sensor is not silent before its own gap).
double SilenceFactorIn(const toolkit::IniSnapshot& ini) {
  const std::string text = toolkit::Trim(ini.ReadString(SettingsSection, KeySilenceFactor, ""));
  double factor = DefaultSilenceFactor;
  // from_chars parses without the locale, so "2,5" stops at the comma, fails the end check and
  // yields the default.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), factor);
  if (text.empty() || error != std::errc() || end != text.data() + text.size() || !std::isfinite(factor))
    return DefaultSilenceFactor;
  // "-2" gives 0 (off), "0.5" gives 1, "2.5" stays 2.5, and empty or "abc" gives
  // DefaultSilenceFactor.
  if (factor <= 0) return 0;
  return std::max(factor, 1.0);
}

// The main window's layout in [Window]; what is missing or out of range stays unset.
WindowLayout LayoutIn(const toolkit::IniSnapshot& ini) {
  WindowLayout layout;
  const int width = ini.ReadInteger(WindowSection, KeyWidth, 0);
  const int height = ini.ReadInteger(WindowSection, KeyHeight, 0);
  // The minimum int marks a missing Left or Top, since 0 is a valid position. The left != unset
  // test comes before std::abs, whose result for the minimum int would overflow.
  const int unset = std::numeric_limits<int>::min();
  const int left = ini.ReadInteger(WindowSection, KeyLeft, unset);
  const int top = ini.ReadInteger(WindowSection, KeyTop, unset);
  // The geometry is all or nothing: one bad field leaves Geometry unset, and the window keeps its
  // own placement.
  if (width > 0 && height > 0 && width <= MaxPixels && height <= MaxPixels && left != unset && top != unset &&
      std::abs(left) <= MaxPixels && std::abs(top) <= MaxPixels)
    layout.Geometry = WindowGeometry{left, top, width, height};
  layout.Maximized = ini.ReadBool(WindowSection, KeyMaximized, false);
  layout.ListTreeSizes = ReadSizes(ini, KeyListTreeSizes, SplitterPanes);
  layout.LogSizes = ReadSizes(ini, KeyLogSizes, SplitterPanes);
  layout.LogPaneShown = ini.ReadBool(WindowSection, KeyLogPane, false);
  layout.ColumnWidths = ReadSizes(ini, KeyColumnWidths, SensorColumnCount);
  const std::optional<SensorColumn> sortColumn = ReadColumn(ini, KeySortColumn);
  const std::optional<SensorColumn> secondColumn = ReadColumn(ini, KeySecondColumn);
  // Sorting is set only when both columns are valid; a single known column is not used alone.
  if (sortColumn && secondColumn) {
    SortState sorting;
    sorting.SortColumn = *sortColumn;
    sorting.SortReverse = ini.ReadBool(WindowSection, KeySortReverse, false);
    sorting.SecondColumn = *secondColumn;
    sorting.SecondReverse = ini.ReadBool(WindowSection, KeySecondReverse, false);
    layout.Sorting = sorting;
  }
  layout.NaturalSort = ini.ReadBool(WindowSection, KeyNaturalSort, false);
  return layout;
}

}  // namespace

std::string SettingsFileName(const std::string& programPath) { return toolkit::ReplaceExtension(programPath, ".INI"); }

// An empty iniFile means the program's own name with ".INI", beside it.
TrafficSettings::TrafficSettings(const std::string& programPath, const std::string& iniFile)
    : ini_(iniFile.empty() ? SettingsFileName(programPath) : iniFile) {}

// Each number is held to its range: negative seconds become 0, LogRateSec is clamped to
// 0..MaxLogRateSec, and Points2Average is at least 1. Problem and Refused let the caller report a
// settings file that could not be read.
StartSettings TrafficSettings::ReadAll() const {
  const toolkit::IniSnapshot ini = ini_.Load();
  const auto integer = [&ini](const char* key, int def) { return ini.ReadInteger(SettingsSection, key, def); };
  return {
      .DuplicateTimeSec = std::max(0, integer(KeyDuplicateTimeSec, DefaultDuplicateTimeSec)),
      .DuplicateCRCCheck = ini.ReadBool(SettingsSection, KeyDuplicateCRCCheck, DefaultDuplicateCRCCheck),
      .LogRateSec = std::clamp(integer(KeyLogRateSec, DefaultLogRateSec), 0, MaxLogRateSec),
      .Points2Average = std::max(1, integer(KeyPoints2Average, DefaultPoints2Average)),
      .ReconnectSec = std::max(0, integer(KeyReconnectSec, DefaultReconnectSec)),
      .SilenceFactor = SilenceFactorIn(ini),
      .SilenceMinSec = std::max(0, integer(KeySilenceMinSec, DefaultSilenceMinSec)),
      .IPAddresses = IPAddressesIn(ini),
      .Layout = LayoutIn(ini),
      .Problem = ini.Problem(),
      .Refused = ini.Status().Refused(),
  };
}

std::vector<std::string> TrafficSettings::ReadIPAddresses() const { return IPAddressesIn(ini_.Load()); }

void TrafficSettings::AddIPAddress(const std::string& endpoint) {
  const toolkit::IniSnapshot ini = ini_.Load();
  std::vector<std::string> list = IPAddressesIn(ini);
  // Compared case-blind; a known endpoint keeps its position and is not moved to the newest place.
  const std::string wanted = toolkit::UpperAscii(endpoint);
  for (const std::string& known : list)
    if (toolkit::UpperAscii(known) == wanted) return;  // stays where it is

  if (list.size() < static_cast<std::size_t>(MaxIPAddresses)) {
    ini_.WriteString(IPAddressesSection, FreeIPAddressKey(ini, list.size() + 1), endpoint);
    return;
  }
  // Full: keep the newest MaxIPAddresses - 1 (a hand-edited list may hold more),
  // add the new one, and write them under "0".."9" in one replace, so a refused
  // write loses nothing.
  list.erase(list.begin(), list.end() - (MaxIPAddresses - 1));
  list.push_back(endpoint);
  std::vector<std::pair<std::string, std::string>> keys;
  // Renumbered from "0", so the keys are contiguous again after any hand-edited gaps.
  for (std::size_t i = 0; i < list.size(); ++i) keys.emplace_back(std::to_string(i), list[i]);
  ini_.ReplaceSection(IPAddressesSection, keys);
}

std::string TrafficSettings::ReadSerialDevice(int portNo) const {
  // An empty result means no device is set; SerialDevice then falls back to the default.
  return ini_.ReadString(SerialPortsSection, std::to_string(portNo), "");
}

void TrafficSettings::WriteSerialDevice(int portNo, const std::string& device) {
  ini_.WriteString(SerialPortsSection, std::to_string(portNo), device);
}

WindowLayout TrafficSettings::ReadWindowLayout() const { return LayoutIn(ini_.Load()); }

void TrafficSettings::WriteWindowLayout(const WindowLayout& layout) {
  // Only what the layout sets is put in keys, and the section is written from keys in one replace.
  std::vector<std::pair<std::string, std::string>> keys;
  auto add = [&keys](const char* key, const std::string& value) { keys.emplace_back(key, value); };
  // Flags are stored as "1" or "0", which ReadBool reads back.
  auto flag = [](bool on) { return std::string(on ? "1" : "0"); };
  if (layout.Geometry) {
    add(KeyLeft, std::to_string(layout.Geometry->Left));
    add(KeyTop, std::to_string(layout.Geometry->Top));
    add(KeyWidth, std::to_string(layout.Geometry->Width));
    add(KeyHeight, std::to_string(layout.Geometry->Height));
  }
  add(KeyMaximized, flag(layout.Maximized));
  if (!layout.ListTreeSizes.empty()) add(KeyListTreeSizes, SizesText(layout.ListTreeSizes));
  if (!layout.LogSizes.empty()) add(KeyLogSizes, SizesText(layout.LogSizes));
  add(KeyLogPane, flag(layout.LogPaneShown));
  if (!layout.ColumnWidths.empty()) add(KeyColumnWidths, SizesText(layout.ColumnWidths));
  if (layout.Sorting) {
    // Columns are stored as indices from ColumnIndex, which ReadColumn maps back through ColumnAt.
    add(KeySortColumn, std::to_string(ColumnIndex(layout.Sorting->SortColumn)));
    add(KeySortReverse, flag(layout.Sorting->SortReverse));
    add(KeySecondColumn, std::to_string(ColumnIndex(layout.Sorting->SecondColumn)));
    add(KeySecondReverse, flag(layout.Sorting->SecondReverse));
  }
  add(KeyNaturalSort, flag(layout.NaturalSort));
  ini_.ReplaceSection(WindowSection, keys);
}

std::unique_ptr<TrafficSettings> OpenSettingsFile(const std::string& programPath) {
  return std::make_unique<TrafficSettings>(programPath);
}

// Uses the running program's own path.
std::unique_ptr<TrafficSettings> OpenSettingsFile() { return OpenSettingsFile(toolkit::ProgramPath()); }

// Ports are numbered from 1 and devices from 0: port 1 gives /dev/ttyS0.
std::string DefaultSerialDevice(int portNo) { return "/dev/ttyS" + std::to_string(portNo - 1); }

std::string SerialDevice(const TrafficSettings& settings, int portNo) {
  const std::string device = settings.ReadSerialDevice(portNo);
  return device.empty() ? DefaultSerialDevice(portNo) : device;
}

int SerialPortOf(const TrafficSettings& settings, const std::string& device) {
  // Reverse look-up through SerialDevice, so defaults match as well: "/dev/ttyS0" finds port 1
  // when that port has no device set.
  for (int port = FirstSerialPort; port <= LastSerialPort; ++port) {
    if (SerialDevice(settings, port) == device) return port;
  }
  // A device no port maps to gives FirstSerialPort, the same answer as a match on the first port.
  return FirstSerialPort;
}

}  // namespace traffic
