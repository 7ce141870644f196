// Reading processing with a view that shows nothing: the cost per reading includes
// ShowSensor's core work (RecomputeSensor and the entry/repeater totals). Each benchmark
// also runs its readings with every figure walked afresh (the reference) in the same run
// and reports both rates and their ratio ("x_walk"), in readings per CPU second.
#include <benchmark/benchmark.h>

#include <ctime>
#include <functional>
#include <memory>
#include <random>
#include <vector>

#include "MakeReading.h"
#include "traffic/core/TrafficCore.h"
#include "SilentTrafficView.h"
#include "toolkit/Clock.h"
#include "toolkit/DateTime.h"
#include "traffic/core/SensorKinds.h"

using namespace traffic;

namespace {
class NullView : public SilentTrafficView {
 public:
  void ShowSensor(const SensorShow& show) override { benchmark::DoNotOptimize(show); }
};

// 80000 receptions spread evenly over half an hour: the rate at which the ring is full
// just when expiry starts taking receptions away.
constexpr double SteadyGapSec = 1800.0 / MaxReads;
// A flood: the ring holds 4 minutes, so overwritten receptions are still inside both
// the 5- and the 10-minute window of their entry point and repeater.
constexpr double FloodGapSec = 240.0 / MaxReads;

struct Bench {
  std::unique_ptr<TrafficModel> Model = TrafficModel::Create();
  NullView View;
  toolkit::ManualClock Clock{45000.0};
  TrafficCore Core{*Model, View, Clock};
};

double CpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Steps per CPU second of `step` run for about `seconds` of CPU (at least `minSteps`).
double RateOf(const std::function<void()>& step, double seconds, int minSteps) {
  const double start = CpuSeconds();
  long steps = 0;
  while (steps < minSteps || CpuSeconds() - start < seconds) {
    step();
    ++steps;
  }
  return static_cast<double>(steps) / (CpuSeconds() - start);
}

// The timed loop's own rate, and the reference walk's on the same kind of readings.
void ReportAgainstWalk(benchmark::State& state, Bench& b, double cpuStart, const std::function<void()>& step,
                       int minWalkSteps) {
  const double rate = static_cast<double>(state.iterations()) / (CpuSeconds() - cpuStart);
  b.Core.WalkStatistics = true;
  const double walkRate = RateOf(step, 0.5, minWalkSteps);
  b.Core.WalkStatistics = false;
  state.counters["readings/s"] = rate;
  state.counters["walk_readings/s"] = walkRate;
  state.counters["x_walk"] = rate / walkRate;
}

// 2000 serial numbers in random order of first hearing.
std::vector<int64_t> Serials(bool sequential) {
  std::vector<int64_t> serials;
  std::mt19937_64 rng(1);
  for (int i = 0; i < MaxSensors; ++i)
    serials.push_back(sequential ? 0x10000000 + i : static_cast<int64_t>(rng() >> 8));
  return serials;
}

// (a) 2000 sensors heard through 4 entry points and 16 repeaters, the ring full and
// overwriting its oldest reception on every reading.
void RunManySensors(benchmark::State& state, bool sequential, double gapSec = SteadyGapSec) {
  Bench b;
  const std::vector<int64_t> serials = Serials(sequential);
  std::mt19937 rng(2);
  std::vector<Reading> readings;
  for (int i = 0; i < 8192; ++i) {
    // The first 2000 readings hear every sensor once, in random serial order.
    const int64_t serial = i < MaxSensors ? serials[i] : serials[rng() % serials.size()];
    readings.push_back(MakeReading(serial, static_cast<uint8_t>(1 + rng() % 4), RepeaterLetters[rng() % 16],
                                   static_cast<uint16_t>(rng())));
  }
  for (int i = 0; i < MaxReads; ++i) {
    b.Clock.AdvanceSeconds(gapSec);
    b.Core.ApplyReading(readings[i % readings.size()]);
  }
  std::size_t i = 0;
  const auto step = [&] {
    b.Clock.AdvanceSeconds(gapSec);
    b.Core.ApplyReading(readings[i]);
    i = (i + 1) % readings.size();
  };
  const double cpuStart = CpuSeconds();
  for (auto _ : state) step();
  if (b.Model->ReadCount != MaxReads || b.Model->SensorCount != MaxSensors) state.SkipWithError("ring not full");
  state.SetItemsProcessed(state.iterations());
  ReportAgainstWalk(state, b, cpuStart, step, 1000);
}

void BM_Apply_2000Sensors_RingFull(benchmark::State& state) { RunManySensors(state, false); }
BENCHMARK(BM_Apply_2000Sensors_RingFull)->Unit(benchmark::kMicrosecond);

// Sensors first heard in ascending serial order: the unbalanced serial index becomes a list.
void BM_Apply_2000Sensors_RingFull_SequentialSerials(benchmark::State& state) { RunManySensors(state, true); }
BENCHMARK(BM_Apply_2000Sensors_RingFull_SequentialSerials)->Unit(benchmark::kMicrosecond);

void BM_Apply_2000Sensors_Flood(benchmark::State& state) { RunManySensors(state, false, FloodGapSec); }
BENCHMARK(BM_Apply_2000Sensors_Flood)->Unit(benchmark::kMicrosecond);

// (b) One sensor holds all 80000 receptions: every reading walks its whole chain twice
// (the overwritten reception's recompute and the new one's).
void BM_Apply_OneSensorAllReceptions(benchmark::State& state) {
  Bench b;
  b.Core.ApplyReading(MakeReading(77, 1, 'a', 1));
  for (int i = 1; i < MaxReads; ++i) {
    b.Clock.AdvanceSeconds(SteadyGapSec);
    b.Core.AppendRead(0, 0, 0, static_cast<uint16_t>(i));  // filled without the recompute
  }
  uint16_t crc = 0;
  const auto step = [&] {
    b.Clock.AdvanceSeconds(SteadyGapSec);
    b.Core.ApplyReading(MakeReading(77, 1, 'a', ++crc));
  };
  const double cpuStart = CpuSeconds();
  for (auto _ : state) step();
  if (b.Model->Sensors[0].Stats.Count != MaxReads) state.SkipWithError("sensor does not hold the ring");
  state.SetItemsProcessed(state.iterations());
  ReportAgainstWalk(state, b, cpuStart, step, 20);
}
BENCHMARK(BM_Apply_OneSensorAllReceptions)->Unit(benchmark::kMicrosecond);

// (c) One expiry tick that drops 10000 receptions (2000 sensors, 4 entry points,
// 16 repeaters) out of a full ring, then ages all 2000 sensors.
void BM_ExpiryTick_10000Expired(benchmark::State& state) {
  constexpr int Expiring = 10000;
  Bench b;
  const std::vector<int64_t> serials = Serials(false);
  std::mt19937 rng(3);
  uint16_t sensorOf[MaxSensors];
  for (int s = 0; s < MaxSensors; ++s) {
    b.Core.ApplyReading(MakeReading(serials[s], static_cast<uint8_t>(1 + s % 4), RepeaterLetters[s % 16], 1));
    sensorOf[s] = b.Model->FindSensor(serials[s]).value_or(NoSensor);
  }
  const toolkit::DateTime start = b.Clock.Now();
  // A full ring whose oldest 10000 receptions are past 30 minutes.
  const auto prepare = [&] {
    b.Core.ClearAll();
    b.Clock.Set(start);
    for (int s = 0; s < MaxSensors; ++s)
      b.Core.ApplyReading(MakeReading(serials[s], static_cast<uint8_t>(1 + s % 4), RepeaterLetters[s % 16], 1));
    for (int i = MaxSensors; i < MaxReads; ++i) {
      if (i == Expiring) b.Clock.Set(start + 600.0 / toolkit::SecondsPerDay);
      const int s = static_cast<int>(rng() % MaxSensors);
      b.Core.AppendRead(static_cast<uint8_t>(s % 4), static_cast<uint8_t>(s % 16), sensorOf[s],
                        static_cast<uint16_t>(i));
    }
    b.Clock.Set(start + 1801.0 / toolkit::SecondsPerDay);
  };
  long expired = 0;
  double tickCpu = 0;
  for (auto _ : state) {
    state.PauseTiming();
    prepare();
    const uint32_t before = b.Model->ReadCount;
    state.ResumeTiming();
    const double t0 = CpuSeconds();
    b.Core.ExpiryTick();
    tickCpu += CpuSeconds() - t0;
    state.PauseTiming();
    expired += before - b.Model->ReadCount;
    state.ResumeTiming();
  }
  if (expired != static_cast<long>(state.iterations()) * Expiring) state.SkipWithError("wrong number expired");
  state.SetItemsProcessed(expired);
  state.counters["expired/s"] = benchmark::Counter(static_cast<double>(expired), benchmark::Counter::kIsRate);
  // The same tick with every figure walked afresh.
  constexpr int WalkTicks = 2;
  double walkCpu = 0;
  for (int k = 0; k < WalkTicks; ++k) {
    prepare();
    b.Core.WalkStatistics = true;
    const double t0 = CpuSeconds();
    b.Core.ExpiryTick();
    walkCpu += CpuSeconds() - t0;
    b.Core.WalkStatistics = false;
  }
  const double tickMs = 1000.0 * tickCpu / static_cast<double>(state.iterations());
  const double walkTickMs = 1000.0 * walkCpu / WalkTicks;
  state.counters["tick_ms"] = tickMs;
  state.counters["walk_tick_ms"] = walkTickMs;
  state.counters["x_walk"] = walkTickMs / tickMs;
}
BENCHMARK(BM_ExpiryTick_10000Expired)->Unit(benchmark::kMillisecond);

// (d) The ageing tick of a replayed site: 2000 sensors heard once a minute through
// 4 entry points and 8 repeaters, 100 readings between two ticks 3 s apart (so the
// sensors' records have left the caches, as in a replay), nothing expiring. Reports the
// tick's CPU time per sensor.
void BM_AgeingTick_2000Sensors(benchmark::State& state) {
  constexpr int ReadingsPerTick = 100;
  constexpr double TickSec = 3.0;
  Bench b;
  const std::vector<int64_t> serials = Serials(false);
  std::mt19937 rng(4);
  const auto hear = [&] {
    const int s = static_cast<int>(rng() % MaxSensors);
    b.Clock.AdvanceSeconds(TickSec / ReadingsPerTick);
    b.Core.ApplyReading(
        MakeReading(serials[s], static_cast<uint8_t>(1 + s % 4), RepeaterLetters[s % 8], static_cast<uint16_t>(rng())));
  };
  for (int i = 0; i < 20 * MaxSensors; ++i) hear();  // every sensor heard with gaps
  double tickCpu = 0;
  for (auto _ : state) {
    state.PauseTiming();
    for (int i = 0; i < ReadingsPerTick; ++i) hear();
    state.ResumeTiming();
    const double t0 = CpuSeconds();
    b.Core.ExpiryTick();
    tickCpu += CpuSeconds() - t0;
  }
  const double ticks = static_cast<double>(state.iterations());
  state.counters["tick_us"] = 1e6 * tickCpu / ticks;
  state.counters["ns_per_sensor"] = 1e9 * tickCpu / ticks / b.Model->SensorCount;
}
BENCHMARK(BM_AgeingTick_2000Sensors)->Unit(benchmark::kMicrosecond);
}  // namespace

BENCHMARK_MAIN();
