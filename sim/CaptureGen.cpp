// CaptureGen: writes a capture file of a simulated site, for trying and measuring a
// replay: every sensor sends once a minute for the given hours, through repeaters and
// entry points, with a few duplicates and malformed lines.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "sim/LineGen.h"
#include "toolkit/DateTime.h"
#include "toolkit/Error.h"
#include "traffic/core/CaptureFormat.h"
#include "traffic/core/CaptureWriter.h"

namespace sim {
namespace {

constexpr double SecondsPerReading = 60.0;  // each sensor once a minute
constexpr uint8_t LinkEntry = 254;          // the first link of a live run
constexpr const char* LinkName = "Local";

struct GenOptions {
  LineOptions Lines{
      .Sensors = 2000, .Repeaters = 8, .Entries = 4, .SensorNames = true, .DupPercent = 2, .GarbagePercent = 0};
  double Hours = 24;
  std::string File;
};

const char* const Usage =
    "usage: CaptureGen [--sensors N] [--hours H] [--repeaters N] [--entries N] [--dup PERCENT]\n"
    "                  [--garbage PERCENT] [--seed N] FILE\n"
    "Writes a capture of a site whose sensors each send once a minute (defaults: 2000 sensors,\n"
    "24 hours, 8 repeaters, 4 entry points, 2 % duplicates), starting 2026-06-14 00:00:00.\n";

bool Parse(int argc, char** argv, GenOptions& o) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg.rfind("--", 0) != 0) {
      o.File = arg;
      continue;
    }
    if (i + 1 >= argc) return false;
    const double value = std::strtod(argv[++i], nullptr);
    if (arg == "--sensors")
      o.Lines.Sensors = static_cast<int>(value);
    else if (arg == "--hours")
      o.Hours = value;
    else if (arg == "--repeaters")
      o.Lines.Repeaters = static_cast<int>(value);
    else if (arg == "--entries")
      o.Lines.Entries = static_cast<int>(value);
    else if (arg == "--dup")
      o.Lines.DupPercent = static_cast<int>(value);
    else if (arg == "--garbage")
      o.Lines.GarbagePercent = static_cast<int>(value);
    else if (arg == "--seed")
      o.Lines.Seed = static_cast<uint32_t>(value);
    else
      return false;
  }
  return !o.File.empty() && o.Lines.Sensors > 0 && o.Hours > 0;
}

// Lines evenly spread over the hours: one round of all sensors a minute.
uint64_t Write(const GenOptions& o) {
  LineGen gen(o.Lines);
  traffic::CaptureWriter writer(o.File);
  char about[96];
  std::snprintf(about, sizeof about, "simulated site: %d sensors, %g hours", o.Lines.Sensors, o.Hours);
  writer.WriteComment(about);
  const auto lines = static_cast<uint64_t>(o.Hours * 3600.0 / SecondsPerReading * o.Lines.Sensors);
  const double step = SecondsPerReading / o.Lines.Sensors / toolkit::SecondsPerDay;
  const toolkit::DateTime start = toolkit::EncodeDateTime(2026, 6, 14);
  traffic::CaptureRecord record{0, {LinkEntry, LinkName}, {}};
  for (uint64_t i = 0; i < lines; ++i) {
    record.Line = gen.NextLine();
    record.Line.pop_back();  // the CR
    record.Time = start + static_cast<double>(i) * step;
    writer.Write(record);
  }
  writer.Close();
  return lines;
}

}  // namespace
}  // namespace sim

int main(int argc, char** argv) {
  sim::GenOptions options;
  if (!sim::Parse(argc, argv, options)) {
    std::fputs(sim::Usage, stderr);
    return 2;
  }
  try {
    const uint64_t lines = sim::Write(options);
    std::printf("CaptureGen: %llu lines in %s\n", static_cast<unsigned long long>(lines), options.File.c_str());
  } catch (const toolkit::Error& e) {
    std::fprintf(stderr, "CaptureGen: %s\n", e.what());
    return 1;
  }
  return 0;
}
