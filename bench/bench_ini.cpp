// Cost of reading a settings file in time and memory: a file refused for its size, one
// just under the limit, one of 100 000 keys, and the reads a program makes at start-up.
// maxrss_kB is the process's peak resident memory; run one case per process for a
// figure of that case alone:
//   bench_ini --benchmark_filter=Baseline   (the process without any read)
//   bench_ini --benchmark_filter=Refused2MiB
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/resource.h>

#include "toolkit/IniFile.h"

namespace {

constexpr int KeyCount = 100000;

// The test files, written line by line so that making them costs no memory.
class Files {
 public:
  Files() {
    char pattern[] = "/tmp/bench_ini_XXXXXX";
    if (::mkdtemp(pattern) == nullptr) std::abort();
    dir_ = pattern;
    WriteSized(Refused(), 2 * toolkit::MaxIniFileSize);
    WriteSized(BelowLimit(), toolkit::MaxIniFileSize - 1);
    WriteKeys(Keys());
  }
  ~Files() { std::filesystem::remove_all(dir_); }
  std::string Refused() const { return dir_ + "/Refused.INI"; }
  std::string BelowLimit() const { return dir_ + "/BelowLimit.INI"; }
  std::string Keys() const { return dir_ + "/Keys.INI"; }

 private:
  // [Settings] first, [Last] K=v last, comment lines between: size bytes in all.
  static void WriteSized(const std::string& path, std::uintmax_t size) {
    const std::string head = "[Settings]\nLogRateSec=60\nPoints2Average=4\n";
    const std::string tail = "[Last]\nK=v\n";
    const std::string comment = "; " + std::string(77, 'x') + "\n";
    std::ofstream out(path, std::ios::binary);
    out << head;
    std::uintmax_t written = head.size();
    while (written + comment.size() + tail.size() <= size) {
      out << comment;
      written += comment.size();
    }
    out << std::string(size - written - tail.size(), '\n') << tail;
  }
  static void WriteKeys(const std::string& path) {
    std::ofstream out(path, std::ios::binary);
    out << "[Settings]\nLogRateSec=60\n[Keys]\n";
    char line[32];
    for (int i = 0; i < KeyCount; ++i) {
      std::snprintf(line, sizeof line, "k%05d=1\n", i);
      out << line;
    }
  }
  std::string dir_;
};

const Files& TestFiles() {
  static const Files files;
  return files;
}

void CountPeak(benchmark::State& state) {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  state.counters["maxrss_kB"] = static_cast<double>(usage.ru_maxrss);
}

void FileSize(benchmark::State& state, const std::string& path) {
  state.counters["file_kB"] = static_cast<double>(std::filesystem::file_size(path)) / 1024;
}

void Baseline(benchmark::State& state) {
  (void)TestFiles();
  for (auto _ : state) benchmark::DoNotOptimize(state.iterations());
  CountPeak(state);
}
BENCHMARK(Baseline);

void Refused2MiB(benchmark::State& state) {
  const toolkit::IniFile ini(TestFiles().Refused());
  for (auto _ : state) benchmark::DoNotOptimize(ini.ReadInteger("Settings", "LogRateSec", 0));
  CountPeak(state);
  FileSize(state, ini.FileName());
}
BENCHMARK(Refused2MiB);

// The last key: the whole file is read and walked.
void BelowLimitLastKey(benchmark::State& state) {
  const toolkit::IniFile ini(TestFiles().BelowLimit());
  for (auto _ : state) benchmark::DoNotOptimize(ini.ReadString("Last", "K", ""));
  CountPeak(state);
  FileSize(state, ini.FileName());
}
BENCHMARK(BelowLimitLastKey);

void KeysLastKey(benchmark::State& state) {
  const toolkit::IniFile ini(TestFiles().Keys());
  for (auto _ : state) benchmark::DoNotOptimize(ini.ReadString("Keys", "k99999", ""));
  CountPeak(state);
  FileSize(state, ini.FileName());
}
BENCHMARK(KeysLastKey);

// Every key line of the section as a string: the most a single read can hold.
void KeysSectionLines(benchmark::State& state) {
  const toolkit::IniFile ini(TestFiles().Keys());
  for (auto _ : state) benchmark::DoNotOptimize(ini.ReadSectionLines("Keys"));
  CountPeak(state);
  FileSize(state, ini.FileName());
}
BENCHMARK(KeysSectionLines);

// Traffic's start-up: four settings and the remembered endpoints, one file read each...
void StartupReadEach(benchmark::State& state) {
  const toolkit::IniFile ini(TestFiles().BelowLimit());
  for (auto _ : state) {
    benchmark::DoNotOptimize(ini.ReadInteger("Settings", "DuplicateTimeSec", 9));
    benchmark::DoNotOptimize(ini.ReadBool("Settings", "DuplicateCRCCheck", true));
    benchmark::DoNotOptimize(ini.ReadInteger("Settings", "LogRateSec", 0));
    benchmark::DoNotOptimize(ini.ReadInteger("Settings", "Points2Average", 8));
    benchmark::DoNotOptimize(ini.ReadSectionLines("IP Addresses"));
  }
  CountPeak(state);
  FileSize(state, ini.FileName());
}
BENCHMARK(StartupReadEach);

// ...and the same from one snapshot.
void StartupOneLoad(benchmark::State& state) {
  const toolkit::IniFile ini(TestFiles().BelowLimit());
  for (auto _ : state) {
    const toolkit::IniSnapshot settings = ini.Load();
    benchmark::DoNotOptimize(settings.ReadInteger("Settings", "DuplicateTimeSec", 9));
    benchmark::DoNotOptimize(settings.ReadBool("Settings", "DuplicateCRCCheck", true));
    benchmark::DoNotOptimize(settings.ReadInteger("Settings", "LogRateSec", 0));
    benchmark::DoNotOptimize(settings.ReadInteger("Settings", "Points2Average", 8));
    benchmark::DoNotOptimize(settings.ReadSectionLines("IP Addresses"));
  }
  CountPeak(state);
  FileSize(state, ini.FileName());
}
BENCHMARK(StartupOneLoad);

}  // namespace

BENCHMARK_MAIN();
