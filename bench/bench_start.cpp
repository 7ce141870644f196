// Start-up as the user waits for it: Traffic (beside this program) started as a process
// with an empty model, from the call that starts it to the end of its window's first
// paint, which the program reports itself (TRAFFIC_EXIT_AFTER_FIRST_PAINT) and then ends.
// Offscreen unless QT_QPA_PLATFORM says otherwise (xcb under Xvfb includes a real display
// connection). Reports the best and the median of the runs; the best is what the program
// costs, the median what a loaded machine adds.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "toolkit/Paths.h"

extern char** environ;

namespace {

constexpr int Runs = 15;

long long MonotonicNs() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec;
}

// Milliseconds from the start of the process to its first paint; negative on failure.
double StartToFirstPaintMs(const std::string& program, std::vector<char*>& env) {
  int out[2];
  if (pipe(out) != 0) return -1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  std::string arg0 = program;
  char* argv[] = {arg0.data(), nullptr};
  pid_t pid = 0;
  const long long start = MonotonicNs();
  const bool spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, env.data()) == 0;
  posix_spawn_file_actions_destroy(&actions);
  close(out[1]);
  double ms = -1;
  if (spawned) {
    FILE* in = fdopen(out[0], "r");
    long long painted = 0;
    if (in != nullptr && std::fscanf(in, "%lld", &painted) == 1) ms = static_cast<double>(painted - start) / 1e6;
    if (in != nullptr) std::fclose(in);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) ms = -1;
  } else {
    close(out[0]);
  }
  return ms;
}

void BM_StartToFirstPaint(benchmark::State& state) {
  const std::string program = toolkit::WithTrailingSeparator(toolkit::ProgramDir()) + "Traffic";
  std::vector<std::string> vars;
  for (char** e = environ; *e != nullptr; ++e) vars.emplace_back(*e);
  vars.emplace_back("TRAFFIC_EXIT_AFTER_FIRST_PAINT=1");
  if (std::getenv("QT_QPA_PLATFORM") == nullptr) vars.emplace_back("QT_QPA_PLATFORM=offscreen");
  std::vector<char*> env;
  for (std::string& v : vars) env.push_back(v.data());
  env.push_back(nullptr);

  for (auto _ : state) {
    std::vector<double> runs;
    for (int i = 0; i < Runs; ++i) {
      const double ms = StartToFirstPaintMs(program, env);
      if (ms < 0) {
        state.SkipWithError("Traffic did not start and paint (build it beside this program)");
        return;
      }
      runs.push_back(ms);
    }
    std::sort(runs.begin(), runs.end());
    state.SetIterationTime(runs.front() / 1000.0);
    state.counters["best_ms"] = runs.front();
    state.counters["median_ms"] = runs[runs.size() / 2];
  }
}
BENCHMARK(BM_StartToFirstPaint)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
