// A day of a 2000-sensor site replayed by Traffic --headless as fast as it goes: every
// sensor once a minute through 8 repeaters and 4 entry points, about 2.9 million lines,
// with the periodic log on (LogRateSec=60). Reports lines per second (of wall time and
// of the process's CPU time) and the peak resident memory of the Traffic process; a quarter of a day beside a whole one shows
// that memory does not grow with the length of the capture. The captures are made once
// by CaptureGen (beside this program) in $TMPDIR and kept for later runs.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "toolkit/Paths.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr int SiteSensors = 2000;
constexpr int ReadingsPerHour = 60;

fs::path WorkDir() {
  const char* tmp = std::getenv("TMPDIR");
  fs::path dir = fs::path(tmp ? tmp : "/tmp") / "snt_bench_replay";
  fs::create_directories(dir);
  return dir;
}

struct ChildRun {
  int ExitCode = -1;
  double PeakMiB = 0;
  double CpuSeconds = 0;  // user and system: the wall time of a shared machine says little
};

// Runs a program beside this one and waits for it; stdout and stderr go to /dev/null.
ChildRun RunBeside(const std::string& program, std::vector<std::string> args) {
  args.insert(args.begin(), toolkit::WithTrailingSeparator(toolkit::ProgramDir()) + program);
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  ChildRun run;
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) == pid && WIFEXITED(status)) run.ExitCode = WEXITSTATUS(status);
    run.PeakMiB = static_cast<double>(usage.ru_maxrss) / 1024.0;  // ru_maxrss is in KiB
    run.CpuSeconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                     static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
  }
  posix_spawn_file_actions_destroy(&actions);
  return run;
}

std::string SiteCapture(int hours) {
  const fs::path file = WorkDir() / ("site_" + std::to_string(SiteSensors) + "_" + std::to_string(hours) + "h.cap");
  if (!fs::exists(file)) {
    const fs::path partial = file.string() + ".part";
    fs::remove(partial);
    if (RunBeside("CaptureGen",
                  {"--sensors", std::to_string(SiteSensors), "--hours", std::to_string(hours), partial.string()})
            .ExitCode != 0)
      return "";
    fs::rename(partial, file);
  }
  return file.string();
}

void BM_HeadlessReplay(benchmark::State& state) {
  const int hours = static_cast<int>(state.range(0));
  const std::string capture = SiteCapture(hours);
  if (capture.empty()) {
    state.SkipWithError("CaptureGen could not write the capture");
    return;
  }
  const fs::path dir = WorkDir() / ("run_" + std::to_string(hours) + "h");
  fs::remove_all(dir);
  fs::create_directories(dir);
  std::ofstream(dir / "Traffic.INI", std::ios::binary) << "[Settings]\r\nLogRateSec=60\r\n";
  ChildRun run;
  for (auto _ : state) {
    run = RunBeside("Traffic", {"--headless", "--replay", capture, "--ini", (dir / "Traffic.INI").string(), "--log-dir",
                                (dir / "logs").string()});
  }
  if (run.ExitCode != 0) state.SkipWithError("Traffic --headless did not end with 0");
  const double lines = static_cast<double>(SiteSensors) * ReadingsPerHour * hours;
  state.counters["lines"] = lines;
  state.counters["lines/s"] = benchmark::Counter(lines, benchmark::Counter::kIsIterationInvariantRate);
  state.counters["cpu_s"] = run.CpuSeconds;
  state.counters["lines/cpu_s"] = run.CpuSeconds > 0 ? lines / run.CpuSeconds : 0;
  state.counters["peak_MiB"] = run.PeakMiB;
  fs::remove_all(dir);
}
BENCHMARK(BM_HeadlessReplay)->Arg(6)->Arg(24)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
