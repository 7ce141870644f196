#pragma once
// The export file: a header of the chosen field captions and one line per sensor in
// table order, texts quoted, numbers bare, CR LF line ends.
#include <array>
#include <cstdio>
#include <string>

#include "traffic/core/TrafficModel.h"
#include "toolkit/Error.h"

namespace traffic {

constexpr int ExportFieldCount = 9;
// The fields in the order the export window lists them.
enum class ExportField {
  SerialNumber,
  Name,
  Kind,
  LastActivity,
  TotalCount,
  DuplicateCount,
  RunningAverage,
  MaximumGap,
  MinimumGap
};
extern const char* const ExportFieldCaptions[ExportFieldCount];

// Ticked state per field, in list order.
using ExportFields = std::array<bool, ExportFieldCount>;
constexpr std::size_t FieldIndex(ExportField field) { return static_cast<std::size_t>(field); }
ExportFields AllExportFields();
bool AnyExportField(const ExportFields& fields);

// General float format: at most 15 significant digits of the value widened exactly,
// trailing zeros dropped; fixed notation for 0 and magnitudes from 0.00001 up.
std::string FormatGeneralFloat(float value);

std::string ExportHeader(const ExportFields& fields);
std::string ExportLine(const SensorRecord& sensor, const ExportFields& fields);

// Receives the lines of an export, line end excluded; throws toolkit::Error on failure.
class ExportSink {
 public:
  virtual ~ExportSink() = default;
  virtual void WriteLine(const std::string& line) = 0;
};

// Creates or empties a file; each line is on disk before the next one is written,
// so a failure keeps what went before. Errors throw toolkit::Error naming the file.
class ExportFile : public ExportSink {
 public:
  explicit ExportFile(const std::string& path);
  ~ExportFile() override;
  ExportFile(const ExportFile&) = delete;
  ExportFile& operator=(const ExportFile&) = delete;
  void WriteLine(const std::string& line) override;
  void Close();

 private:
  [[noreturn]] void Fail(const char* what);
  std::string path_;
  std::FILE* file_ = nullptr;
};

// Header, then every sensor 0..SensorCount-1.
void WriteExport(ExportSink& sink, const TrafficModel& model, const ExportFields& fields);
// The whole export to path; throws toolkit::Error when the file cannot be written.
void ExportToFile(const std::string& path, const TrafficModel& model, const ExportFields& fields);

}  // namespace traffic
