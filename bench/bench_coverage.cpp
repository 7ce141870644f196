// The Coverage window's refresh and the commissioning report at full tables: 2000
// sensors, 32 entry points, 64 repeaters and 80000 receptions, all of them inside the
// last 10 minutes (the worst case: every chain is walked whole).
#include <benchmark/benchmark.h>

#include <memory>
#include <random>

#include "MakeReading.h"
#include "SilentTrafficView.h"
#include "toolkit/Clock.h"
#include "traffic/core/CommissioningReport.h"
#include "traffic/core/Coverage.h"
#include "traffic/core/SensorKinds.h"
#include "traffic/core/TrafficCore.h"

using namespace traffic;

namespace {
constexpr double GapSec = 500.0 / MaxReads;  // the ring spans 500 s

struct FullSite {
  std::unique_ptr<TrafficModel> Model = TrafficModel::Create();
  SilentTrafficView View;
  toolkit::ManualClock Clock{45000.0};
  TrafficCore Core{*Model, View, Clock};

  FullSite() {
    std::mt19937 rng(3);
    for (int i = 0; i < MaxReads; ++i) {
      Clock.AdvanceSeconds(GapSec);
      // Each sensor keeps to a few of the entry points and repeaters, as in a real site.
      const int sensor = i % MaxSensors;
      const auto entry = static_cast<uint8_t>(1 + (sensor + rng() % 2) % MaxEntries);
      const char letter = RepeaterLetters[(sensor + rng() % 3) % 32];
      Core.ApplyReading(
          MakeReading(0x1000 + sensor, entry, rng() % 4 == 0 ? '\0' : letter, static_cast<uint16_t>(rng())));
    }
  }
};

FullSite& Site() {
  static FullSite site;
  return site;
}

void BM_ComputeCoverage_Full(benchmark::State& state) {
  FullSite& site = Site();
  for (auto _ : state) benchmark::DoNotOptimize(ComputeCoverage(*site.Model, site.Clock.Now()));
}
BENCHMARK(BM_ComputeCoverage_Full)->Unit(benchmark::kMillisecond);

void BM_CoverageCsv_Full(benchmark::State& state) {
  FullSite& site = Site();
  const CoverageMatrix matrix = ComputeCoverage(*site.Model, site.Clock.Now());
  for (auto _ : state) benchmark::DoNotOptimize(CoverageCsv(*site.Model, matrix));
}
BENCHMARK(BM_CoverageCsv_Full)->Unit(benchmark::kMillisecond);

void BM_ReportHtml_Full(benchmark::State& state) {
  FullSite& site = Site();
  for (auto _ : state) {
    const std::string html = CommissioningReportHtml(*site.Model, ReportSource{site.Clock.Now(), {"Link bench"}, {}});
    state.counters["bytes"] = static_cast<double>(html.size());
  }
}
BENCHMARK(BM_ReportHtml_Full)->Unit(benchmark::kMillisecond);
}  // namespace

BENCHMARK_MAIN();
