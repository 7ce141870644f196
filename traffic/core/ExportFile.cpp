/*
 * Writes the sensor table as the export file: a header of the ticked captions, then one line per
 * sensor. Header and lines are both built by joining the ticked fields in list order, so their
 * columns match. Texts are CSV-quoted, counts are bare numbers, and the running average uses a
 * general float format built from 15 significant digits. The file class writes and flushes each
 * line and turns every failure into a toolkit::Error naming the file; ExportToFile creates the
 * file, writes everything and closes it explicitly.
 */
#include "traffic/core/ExportFile.h"

#include <cerrno>
#include <cmath>
#include <cstring>

#include "traffic/core/CsvText.h"
#include "toolkit/Text.h"
#include "toolkit/DateTime.h"
#include "toolkit/Error.h"
#include "traffic/core/SensorKinds.h"

namespace traffic {

const char* const ExportFieldCaptions[ExportFieldCount] = {"Serial Number",   "Name",        "Kind",
                                                           "Last Activity",   "Total Count", "Duplicate Count",
                                                           "Running Average", "Maximum Gap", "Minimum Gap"};

namespace {
const char* const LastActivityPattern = "mm/dd/yy hh:nn:ss";
const char* const LineEnd = "\r\n";
constexpr char Separator = ',';
constexpr int GeneralDigits = 15;       // significant digits of the general format
constexpr double FixedFloor = 0.00001;  // smaller magnitudes go scientific

// Text fields are quoted because names and kinds may hold commas or quotes; numeric fields stay
// bare so they read back as numbers.
std::string FieldValue(const SensorRecord& s, ExportField field) {
  switch (field) {
    case ExportField::SerialNumber: return CsvQuote(SerialNumberText(s.SerialNumber));
    case ExportField::Name: return CsvQuote(toolkit::FieldText(s.Name, SensorNameWidth));
    case ExportField::Kind: return CsvQuote(KindName(s.Kind));
    case ExportField::LastActivity: return CsvQuote(toolkit::FormatDateTime(LastActivityPattern, s.Stats.LastTime));
    case ExportField::TotalCount: return std::to_string(s.Stats.Count);
    case ExportField::DuplicateCount: return std::to_string(s.Stats.Duplicates);
    case ExportField::RunningAverage: return FormatGeneralFloat(s.Stats.RunningAverage);
    case ExportField::MaximumGap: return std::to_string(s.Stats.MaxGap);
    case ExportField::MinimumGap: return std::to_string(s.Stats.MinGap);
  }
  // Reached only for a value outside the enum, which gives an empty field.
  return {};
}

template <typename Value>
std::string JoinTicked(const ExportFields& fields, Value value) {
  // With no field ticked the result is empty, and a line with one field has no separator.
  std::string line;
  bool first = true;
  for (int f = 0; f < ExportFieldCount; ++f) {
    if (!fields[f]) continue;
    if (!first) line += Separator;
    line += value(static_cast<ExportField>(f));
    first = false;
  }
  return line;
}

// Digits "d.dddd" of the 15-digit rounded mantissa without trailing zeros, and the
// decimal exponent.
void SignificantDigits(double magnitude, std::string& digits, int& exponent) {
  char buf[40];
  // Example: 125.0 prints as "1.25000000000000e+02", which gives digits "125" and exponent 2.
  std::snprintf(buf, sizeof buf, "%.*e", GeneralDigits - 1, magnitude);
  const char* e = std::strchr(buf, 'e');
  exponent = std::atoi(e + 1);
  digits.clear();
  for (const char* p = buf; p < e; ++p)
    if (*p != '.') digits += *p;
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
}

std::string FixedText(const std::string& digits, int exponent) {
  // Example: digits "5" with exponent -1 give "0.5"; digits "2" with exponent -5 give "0.00002".
  if (exponent < 0) return "0." + std::string(-exponent - 1, '0') + digits;
  const std::size_t intLen = static_cast<std::size_t>(exponent) + 1;
  // Example: digits "125" with exponent 2 fill all 3 integer places, giving "125"; digits "12345"
  // with exponent 3 split as "1234.5".
  if (digits.size() <= intLen) return digits + std::string(intLen - digits.size(), '0');
  return digits.substr(0, intLen) + "." + digits.substr(intLen);
}

std::string ScientificText(const std::string& digits, int exponent) {
  std::string mantissa = digits.substr(0, 1);
  // Example: digits "15" with exponent -6 give "1.5E-6"; a single digit gets no point.
  if (digits.size() > 1) mantissa.append(".").append(digits, 1);
  return mantissa + "E" + std::to_string(exponent);
}
}  // namespace

ExportFields AllExportFields() {
  ExportFields all;
  all.fill(true);
  return all;
}

bool AnyExportField(const ExportFields& fields) {
  for (bool f : fields)
    if (f) return true;
  return false;
}

std::string FormatGeneralFloat(float value) {
  const double v = value;  // widening is exact
  // NaN, the infinities and zero are settled first; zero, negative zero included, is plain "0".
  if (std::isnan(v)) return "NAN";
  if (std::isinf(v)) return v < 0 ? "-INF" : "INF";
  if (v == 0) return "0";
  std::string digits;
  int exponent = 0;
  SignificantDigits(std::fabs(v), digits, exponent);
  const std::string sign = v < 0 ? "-" : "";
  // The widened magnitude is compared with FixedFloor: only smaller values go scientific, and all
  // larger ones stay fixed however large they are.
  if (std::fabs(v) < FixedFloor) return sign + ScientificText(digits, exponent);
  return sign + FixedText(digits, exponent);
}

std::string ExportHeader(const ExportFields& fields) {
  return JoinTicked(fields, [](ExportField f) { return std::string(ExportFieldCaptions[FieldIndex(f)]); });
}

std::string ExportLine(const SensorRecord& sensor, const ExportFields& fields) {
  return JoinTicked(fields, [&sensor](ExportField f) { return FieldValue(sensor, f); });
}

// ---- file ----

ExportFile::ExportFile(const std::string& path) : path_(path) {
  // Binary mode writes the CR LF line ends as they are; "w" creates the file or empties an
  // existing one.
  file_ = std::fopen(path.c_str(), "wb");
  if (!file_) Fail("create");
}

ExportFile::~ExportFile() {
  if (file_) std::fclose(file_);
}

void ExportFile::WriteLine(const std::string& line) {
  const std::string text = line + LineEnd;
  // The line end is added here, so sinks receive their lines without one.
  if (std::fwrite(text.data(), 1, text.size(), file_) != text.size()) Fail("write to");
  // Flushed per line: a later failure must not take earlier lines with it.
  if (std::fflush(file_) != 0) Fail("write to");
}

void ExportFile::Close() {
  if (!file_) return;
  std::FILE* f = file_;
  file_ = nullptr;
  // file_ is cleared before fclose, so neither Fail nor the destructor can close it a second time.
  if (std::fclose(f) != 0) Fail("close");
}

void ExportFile::Fail(const char* what) {
  // errno is read first, because the fclose below may overwrite it.
  const int err = errno;
  // Closing here leaves file_ null, so the destructor does nothing while the exception unwinds.
  if (file_) {
    std::fclose(file_);
    file_ = nullptr;
  }
  throw toolkit::Error("Unable to " + std::string(what) + " export file " + path_ + ": " + std::strerror(err) +
                       ". Choose another file or folder and save again.");
}

void WriteExport(ExportSink& sink, const TrafficModel& model, const ExportFields& fields) {
  sink.WriteLine(ExportHeader(fields));
  for (uint16_t s = 0; s < model.SensorCount; ++s) sink.WriteLine(ExportLine(model.Sensors[s], fields));
}

void ExportToFile(const std::string& path, const TrafficModel& model, const ExportFields& fields) {
  ExportFile file(path);
  // If writing throws, Fail has already closed the file.
  WriteExport(file, model, fields);
  // The file is closed explicitly so that a close failure throws; leaving it to the destructor
  // would lose that error.
  file.Close();
}

}  // namespace traffic
