// TrafficSoak: drives the traffic core through hours of simulated traffic and checks it
// against an independent recount of the statistics. Exits 0 when they agree throughout
// and memory stays flat, 1 on the first mismatch (or any, with --keep-going), 2 on a
// wrong command line.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "sim/ProcessMemory.h"
#include "sim/SoakRun.h"

namespace {

// Printed to stderr with exit code 2 whenever ParseArgs fails.
constexpr const char* Usage =
    "Usage: TrafficSoak [--hours H] [--seed N] [--sensors N] [--entries N] [--repeaters N]\n"
    "                   [--dup-sec N] [--no-crc-check] [--points N] [--log-rate SEC]\n"
    "                   [--totals-every N] [--log-folder DIR] [--keep-going]\n"
    "Drives the traffic core with simulated receptions (ring overwrite, expiry, ageing,\n"
    "bursts, duplicates, Clear All, the clock set back once) and compares every sensor's\n"
    "figures, the totals and the log rows with an independent recount.\n";

// The two flags take no value; every other option consumes the next argument. An unknown option,
// or a valued one at the end of the line, fails. Numbers go through strtod and a cast, so
// "--sensors 12abc" gives 12 and a non-number gives 0.
bool ParseArgs(int argc, char** argv, sim::SoakOptions& options, sim::SoakSettings& settings) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // Checked before any valued option is matched, so argv[++i] never reads past argc.
    const bool hasValue = i + 1 < argc;
    auto number = [&]() { return std::strtod(argv[++i], nullptr); };
    if (arg == "--no-crc-check")
      settings.DuplicateCrcCheck = false;
    else if (arg == "--keep-going")
      settings.KeepGoing = true;
    else if (!hasValue)
      return false;
    else if (arg == "--hours")
      options.Hours = number();
    else if (arg == "--seed")
      options.Seed = static_cast<uint32_t>(number());
    else if (arg == "--sensors")
      options.Sensors = static_cast<int>(number());
    else if (arg == "--entries")
      options.Entries = static_cast<int>(number());
    else if (arg == "--repeaters")
      options.Repeaters = static_cast<int>(number());
    else if (arg == "--dup-sec")
      settings.DuplicateTimeSec = static_cast<int32_t>(number());
    else if (arg == "--points")
      settings.Points2Average = static_cast<int32_t>(number());
    else if (arg == "--log-rate")
      settings.LogRateSec = static_cast<int>(number());
    else if (arg == "--totals-every")
      settings.TotalsEvery = static_cast<int>(number());
    else if (arg == "--log-folder")
      settings.LogFolder = argv[++i];
    else
      return false;
  }
  // Ranges are checked only after every argument is read: hours and log rate positive, sensors 1
  // to 2000, Points2Average at least 1. Entries, repeaters, dup-sec and totals-every are not
  // checked here.
  return options.Hours > 0 && options.Sensors > 0 && options.Sensors <= 2000 && settings.LogRateSec > 0 &&
         settings.Points2Average >= 1;
}

// 1048576 bytes give 1.0, so these figures are MiB.
double Mb(uint64_t bytes) { return static_cast<double>(bytes) / 1048576.0; }

// Printed after every run that starts, whether or not it was clean.
void PrintSummary(const sim::SoakOptions& options, const sim::SoakSettings& settings, const sim::SoakFigures& f) {
  std::printf(
      "TrafficSoak: seed %u, %.2f h simulated, %d sensors, %d entry numbers and a link, %d repeaters,\n"
      "  duplicates within %d s%s, Points2Average %d, log every %d s\n",
      options.Seed, options.Hours, options.Sensors, options.Entries, options.Repeaters, settings.DuplicateTimeSec,
      settings.DuplicateCrcCheck ? " with equal CRC" : " (CRC not checked)", settings.Points2Average,
      settings.LogRateSec);
  std::printf(
      "readings: %llu lines, %llu applied, %llu failed their check; %llu overwrote the ring's oldest, "
      "%llu expired;\n  %llu / %llu missed an entry / repeater slot\n",
      static_cast<unsigned long long>(f.Lines), static_cast<unsigned long long>(f.Accepted),
      static_cast<unsigned long long>(f.CheckFailed), static_cast<unsigned long long>(f.Overwritten),
      static_cast<unsigned long long>(f.Expired), static_cast<unsigned long long>(f.EntrySlotsMissed),
      static_cast<unsigned long long>(f.RepeaterSlotsMissed));
  std::printf("events: %llu Clear All, %llu clock set back, %llu expiry ticks, %llu log ticks\n",
              static_cast<unsigned long long>(f.ClearAlls), static_cast<unsigned long long>(f.ClockSetBacks),
              static_cast<unsigned long long>(f.ExpiryTicks), static_cast<unsigned long long>(f.LogTicks));
  std::printf(
      "checks: %llu readings (%llu with totals), %llu sensors and %llu entry points/repeaters at log ticks, "
      "%llu log rows\n",
      static_cast<unsigned long long>(f.ReadingChecks), static_cast<unsigned long long>(f.TotalsChecks),
      static_cast<unsigned long long>(f.SensorChecks), static_cast<unsigned long long>(f.NodeChecks),
      static_cast<unsigned long long>(f.LogRows));
  // With a mismatch, the first one kept by the run is appended after ", first ".
  std::printf("mismatches: %llu%s%s\n", static_cast<unsigned long long>(f.Mismatches),
              f.FirstMismatch.empty() ? "" : ", first ", f.FirstMismatch.c_str());
  // The resident figures are printed even when ResidentIsMeaningful is false, but with a note that
  // they were not judged.
  std::printf(
      "memory: resident min %.1f MB, max %.1f MB; peak during warm-up %.1f MB, after %.1f MB%s;\n"
      "  heap in use peak during warm-up %.1f MB, after %.1f MB: %s\n",
      Mb(f.ResidentMin), Mb(f.ResidentMax), Mb(f.ResidentWarmPeak), Mb(f.ResidentLatePeak),
      sim::ResidentIsMeaningful() ? "" : " (not judged: the sanitizer's quarantine holds freed blocks)",
      Mb(f.HeapWarmPeak), Mb(f.HeapLatePeak), f.MemoryFlat ? "flat" : "GREW");
  std::printf("core: totals counted afresh by a walk %llu times\n", static_cast<unsigned long long>(f.TotalsRebuilds));
  std::printf("wall time: %.1f s\n", f.WallSeconds);
}

}  // namespace

int main(int argc, char** argv) {
  sim::SoakOptions options;
  sim::SoakSettings settings;
  if (!ParseArgs(argc, argv, options, settings)) {
    std::fputs(Usage, stderr);
    return 2;
  }
  // The run is built only after the arguments parse; its destructor removes the log file when main
  // returns.
  sim::SoakRun run(options, settings);
  const bool clean = run.Run();
  PrintSummary(options, settings, run.Figures());
  // Returns 1 for any mismatch or for memory growth, after the summary has been printed.
  return clean ? 0 : 1;
}
