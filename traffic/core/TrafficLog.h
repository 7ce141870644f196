#pragma once
// The periodic log: a comma-separated file per program run, one block of rows per
// log tick, one row per sensor. CR LF line ends; written in binary.
#include <string>

#include "traffic/core/TrafficModel.h"
#include "toolkit/DateTime.h"

namespace traffic {

constexpr const char* LogHeaderText =
    "\"Time\",\"Serial No\",\"Name\",\"Kind\",\"Age\",\"Total Count\",\"Dup Count\","
    "\"Run Avg Age\",\"Max Gap\",\"Min Gap\"";

// The run's log file: base is the program's path with ".LOG" as its extension.
// Next run number after those of stem_*ext in base's folder; creates nothing.
std::string MakeLogFileName(const std::string& base);
// The program's path with its extension replaced by ".LOG".
std::string LogBaseName(const std::string& programPath);

// One row of a sensor at tickTime, without line end.
std::string LogRow(const SensorRecord& sensor, toolkit::DateTime tickTime);
// Whole seconds from lastTime to tickTime, truncated toward zero.
int64_t LogAgeSeconds(toolkit::DateTime lastTime, toolkit::DateTime tickTime);

// What became of one block of rows: written, or why not (the system's reason).
struct LogBlockResult {
  bool Written = false;
  std::string Reason;
};

// The log-pane and error-file text for a block that could not be written.
std::string LogBlockFailureText(const std::string& fileName, const std::string& reason);

// Short-lived writer of one block of rows.
class TrafficLog {
 public:
  TrafficLog() = default;
  ~TrafficLog();
  TrafficLog(const TrafficLog&) = delete;
  TrafficLog& operator=(const TrafficLog&) = delete;

  // Creates missing folders, appends to fileName or creates it with the header line.
  // 1 when open, 0 on any failure.
  int Open(const std::string& fileName);
  // Line and CR LF, or nothing at all; failures are ignored.
  void WriteLine(const std::string& line);
  // Always 1.
  int Close();
  bool Opened() const { return fd_ >= 0; }

  // One block: a row per sensor 0..SensorCount-1 of model at tickTime, appended with
  // one write (with the header first when the file is new). 1 when written; 0 when
  // the file cannot be opened or the block cannot be written whole, in which case
  // the file is left as it was and the next tick tries again.
  static int WriteLog(const std::string& fileName, const TrafficModel& model, toolkit::DateTime tickTime);
  // The same block, telling why it failed.
  static LogBlockResult WriteBlock(const std::string& fileName, const TrafficModel& model, toolkit::DateTime tickTime);

 private:
  // Opens fileName for appending; created tells whether it did not exist before.
  bool OpenFile(const std::string& fileName, bool& created);
  // Appends text whole or not at all.
  bool Append(const std::string& text);
  void DiscardCreated();

  int fd_ = -1;
  int lastErrno_ = 0;  // of the last failed open or write
  std::string fileName_;
};

}  // namespace traffic
