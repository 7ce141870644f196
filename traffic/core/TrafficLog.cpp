#include "traffic/core/TrafficLog.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

#include "traffic/core/CsvText.h"
#include "toolkit/FdWrite.h"
#include "toolkit/Text.h"
#include "toolkit/DateTime.h"
#include "toolkit/Paths.h"
#include "traffic/core/SensorKinds.h"

namespace traffic {

namespace {

constexpr const char* LogExt = ".LOG";
constexpr const char* LineEnd = "\r\n";
constexpr const char* TimePattern = "mm/dd/yy hh:nn:ss";
constexpr mode_t NewFileMode = 0666;  // narrowed by the umask
// The run number is read at a fixed distance from the end of a name: the two
// characters that begin five places before its last one (Traffic_07.LOG -> "07").
constexpr std::size_t RunNumberFromEnd = 6;
constexpr std::size_t RunNumberWidth = 2;
constexpr double MsPerDay = toolkit::SecondsPerDay * 1000.0;
// Beyond this the millisecond count no longer fits a 64-bit integer safely.
constexpr double MaxAgeMs = 9.0e18;
// Room reserved per row of a block: a named sensor's row is about 90 bytes.
constexpr std::size_t TypicalRowBytes = 128;

std::string DirPart(const std::string& path) {
  const auto slash = path.rfind(toolkit::PathSeparator);
  return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

std::string NamePart(const std::string& path) {
  const auto slash = path.rfind(toolkit::PathSeparator);
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool Matches(const std::string& name, const std::string& prefix, const std::string& ext) {
  return name.size() >= prefix.size() + ext.size() && name.compare(0, prefix.size(), prefix) == 0 &&
         name.compare(name.size() - ext.size(), ext.size(), ext) == 0;
}

// Run number of a listed name; false when its two characters are no integer.
bool RunNumberOf(const std::string& name, int32_t& number) {
  if (name.size() < RunNumberFromEnd) return false;
  return toolkit::TryStrToInt(name.substr(name.size() - RunNumberFromEnd, RunNumberWidth), number);
}

// "%3.1f" without the C locale: Qt sets the user's locale, which may use a comma.
void AppendRunAvg(std::string& out, float value) {
  char buf[64];
  const auto res = std::to_chars(buf, buf + sizeof buf, static_cast<double>(value), std::chars_format::fixed, 1);
  const std::size_t length = static_cast<std::size_t>(res.ptr - buf);
  if (length < 3) out.append(3 - length, ' ');
  out.append(buf, length);
}

void AppendInteger(std::string& out, int64_t value) {
  char buf[24];
  const auto res = std::to_chars(buf, buf + sizeof buf, value);
  out.append(buf, res.ptr);
}

// One row with the tick's time already formatted: the block's rows share it.
void AppendLogRow(std::string& out, const SensorRecord& sensor, std::string_view timeText, toolkit::DateTime tickTime) {
  const SensorStats& st = sensor.Stats;
  const void* nul = std::memchr(sensor.Name, '\0', NameLength);
  const std::size_t nameLength =
      nul ? static_cast<std::size_t>(static_cast<const char*>(nul) - sensor.Name) : NameLength;
  out.append(timeText);
  out += ",\"";  // hex digits need no doubling
  AppendSerialNumberText(out, sensor.SerialNumber);
  out += "\",";
  AppendCsvQuoted(out, std::string_view(sensor.Name, nameLength));
  out += ',';
  AppendCsvQuoted(out, KindName(sensor.Kind));
  out += ',';
  AppendInteger(out, LogAgeSeconds(st.LastTime, tickTime));
  out += ',';
  AppendInteger(out, st.Count);
  out += ',';
  AppendInteger(out, st.Duplicates);
  out += ',';
  AppendRunAvg(out, st.RunningAverage);
  out += ',';
  AppendInteger(out, st.MaxGap);
  out += ',';
  AppendInteger(out, st.MinGap == NoGap ? 0 : st.MinGap);
}

}  // namespace

std::string LogBaseName(const std::string& programPath) { return toolkit::ReplaceExtension(programPath, LogExt); }

std::string MakeLogFileName(const std::string& base) {
  const std::string dir = DirPart(base);
  std::string name = NamePart(base);
  auto dot = name.find('.');
  if (dot == std::string::npos) {
    dot = name.size();
    name += LogExt;
  }
  const std::string stem = name.substr(0, dot);
  const std::string ext = name.substr(dot);
  const std::string prefix = stem + "_";

  // Highest number among the listed names, whatever order the folder lists them in;
  // names without a number at the fixed place count as 0.
  int32_t highest = 0;
  std::error_code ec;
  for (std::filesystem::directory_iterator it(dir.empty() ? "." : dir, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string entry = it->path().filename().string();
    int32_t number = 0;
    if (Matches(entry, prefix, ext) && RunNumberOf(entry, number) && number > highest) highest = number;
  }
  char run[16];
  std::snprintf(run, sizeof run, "%2.2d", highest + 1);
  return dir + prefix + run + ext;
}

int64_t LogAgeSeconds(toolkit::DateTime lastTime, toolkit::DateTime tickTime) {
  // Whole milliseconds first, so that a reception exactly 60 s back is not 59 s
  // through the rounding of the day fraction; then truncated toward zero.
  const double ms = std::round((tickTime - lastTime) * MsPerDay);
  if (!std::isfinite(ms)) return 0;
  const double bounded = std::fmax(-MaxAgeMs, std::fmin(MaxAgeMs, ms));
  return static_cast<int64_t>(bounded) / 1000;
}

// Time,"Serial No","Name","Kind",Age,Total Count,Dup Count,Run Avg Age,Max Gap,Min Gap
std::string LogRow(const SensorRecord& sensor, toolkit::DateTime tickTime) {
  std::string row;
  AppendLogRow(row, sensor, toolkit::FormatDateTime(TimePattern, tickTime), tickTime);
  return row;
}

TrafficLog::~TrafficLog() { Close(); }

bool TrafficLog::OpenFile(const std::string& fileName, bool& created) {
  Close();
  const std::string dir = DirPart(fileName);
  std::error_code ec;
  // A failure here shows as the failing open below.
  if (!dir.empty()) std::filesystem::create_directories(dir, ec);

  fd_ = ::open(fileName.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_EXCL | O_CLOEXEC, NewFileMode);
  created = fd_ >= 0;
  if (!created && errno == EEXIST) fd_ = ::open(fileName.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
  if (fd_ < 0) {
    lastErrno_ = errno;
    return false;
  }
  fileName_ = fileName;
  return true;
}

bool TrafficLog::Append(const std::string& text) {
  struct stat st {};
  if (::fstat(fd_, &st) != 0) {
    lastErrno_ = errno;
    return false;
  }
  errno = 0;
  if (toolkit::WriteAll(fd_, text)) return true;
  // WriteAll stops on an error (errno) or when nothing more is taken (a full disk).
  lastErrno_ = errno != 0 ? errno : ENOSPC;
  // A short write (full disk, size limit) would leave half a row for the next
  // block to continue: cut the file back to what it was.
  if (::ftruncate(fd_, st.st_size) != 0) { /* nothing more to do */
  }
  return false;
}

// A file this writer created but could not give its header goes again, so the
// next tick creates it afresh, header first.
void TrafficLog::DiscardCreated() {
  ::unlink(fileName_.c_str());
  Close();
}

int TrafficLog::Open(const std::string& fileName) {
  bool created = false;
  if (!OpenFile(fileName, created)) return 0;
  if (created && !Append(std::string(LogHeaderText) + LineEnd)) {
    DiscardCreated();
    return 0;
  }
  return 1;
}

void TrafficLog::WriteLine(const std::string& line) {
  if (Opened()) Append(line + LineEnd);
}

int TrafficLog::Close() {
  if (Opened()) ::close(fd_);  // on Linux the descriptor is gone even if close fails
  fd_ = -1;
  return 1;
}

int TrafficLog::WriteLog(const std::string& fileName, const TrafficModel& model, toolkit::DateTime tickTime) {
  return WriteBlock(fileName, model, tickTime).Written ? 1 : 0;
}

LogBlockResult TrafficLog::WriteBlock(const std::string& fileName, const TrafficModel& model,
                                      toolkit::DateTime tickTime) {
  TrafficLog log;
  bool created = false;
  if (!log.OpenFile(fileName, created)) return {.Written = false, .Reason = std::strerror(log.lastErrno_)};
  const uint16_t rows = std::min<uint16_t>(model.SensorCount, MaxSensors);
  std::string block;
  block.reserve(rows * TypicalRowBytes);
  if (created) block.append(LogHeaderText).append(LineEnd);
  const std::string timeText = toolkit::FormatDateTime(TimePattern, tickTime);
  for (uint16_t i = 0; i < rows; ++i) {
    AppendLogRow(block, model.Sensors[i], timeText, tickTime);
    block += LineEnd;
  }
  if (!log.Append(block)) {
    const int error = log.lastErrno_;
    if (created) log.DiscardCreated();
    return {.Written = false, .Reason = std::strerror(error)};
  }
  log.Close();
  return {.Written = true, .Reason = {}};
}

std::string LogBlockFailureText(const std::string& fileName, const std::string& reason) {
  return "Unable to write to " + fileName + ": " + reason + ". The log block is lost; the next log tick tries again.";
}

}  // namespace traffic
