#pragma once
// The export file: a header of the chosen field captions and one line per sensor in
// table order, texts quoted, numbers bare, CR LF line ends.
#include <array>
#include <cstdio>
#include <string>

#include "glbTraf.h"
#include "toolkit/Error.h"

constexpr int ExportFieldCount = 9;
enum TExportField {
  efSerialNumber,
  efName,
  efKind,
  efLastActivity,
  efTotalCount,
  efDuplicateCount,
  efRunningAverage,
  efMaximumGap,
  efMinimumGap
};
extern const char* const ExportFieldCaptions[ExportFieldCount];

// Ticked state per field, in list order.
using TExportFields = std::array<bool, ExportFieldCount>;
TExportFields AllExportFields();
bool AnyExportField(const TExportFields& fields);

// General float format: at most 15 significant digits of the value widened exactly,
// trailing zeros dropped; fixed notation for 0 and magnitudes from 0.00001 up.
std::string FormatGeneralFloat(float value);

std::string ExportHeader(const TExportFields& fields);
std::string ExportLine(const TSensorRec& sensor, const TExportFields& fields);

// Receives the lines of an export, line end excluded; throws toolkit::Error on failure.
class TExportSink {
 public:
  virtual ~TExportSink() = default;
  virtual void WriteLine(const std::string& line) = 0;
};

// Creates or empties a file; each line is on disk before the next one is written,
// so a failure keeps what went before. Errors throw toolkit::Error naming the file.
class TExportFile : public TExportSink {
 public:
  explicit TExportFile(const std::string& path);
  ~TExportFile() override;
  TExportFile(const TExportFile&) = delete;
  TExportFile& operator=(const TExportFile&) = delete;
  void WriteLine(const std::string& line) override;
  void Close();

 private:
  [[noreturn]] void Fail(const char* what);
  std::string path_;
  std::FILE* file_ = nullptr;
};

// Header, then every sensor 0..SensorCount-1.
void WriteExport(TExportSink& sink, const TTrafficModel& model, const TExportFields& fields);
// The whole export to path; throws toolkit::Error when the file cannot be written.
void ExportToFile(const std::string& path, const TTrafficModel& model,
                  const TExportFields& fields);
