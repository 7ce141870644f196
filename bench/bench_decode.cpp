// DecodeLine on a mix of lines as receivers send them: with and without repeater letters
// and comma fields, some with a failed CRC, some garbage.
#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "traffic/core/Decoder.h"
#include "SealedPacket.h"

using namespace traffic;

namespace {
class CountingSink : public ReadingSink {
 public:
  long Count = 0;
  void ApplyReading(const Reading&) override { ++Count; }
};

std::string Packet(std::mt19937& rng, bool validCrc) {
  static const uint8_t types[] = {0x10, 0x11, 0x1F, 0x40, 0x53, 0x7C, 0xFF};
  uint8_t p[14];
  for (uint8_t& b : p) b = static_cast<uint8_t>(rng());
  p[0] = types[rng() % sizeof types];
  return SealedPacketHex(p, validCrc);
}

// 40 % plain, 25 % with a repeater letter, 20 % with comma fields, 10 % failed CRC,
// 5 % garbage.
std::vector<std::string> LineMix(int count) {
  std::mt19937 rng(42);
  std::vector<std::string> lines;
  for (int i = 0; i < count; ++i) {
    const int kind = static_cast<int>(rng() % 20);
    const char letter = "abcdefghijklmnopqrstuvwxyz!@#$%^"[rng() % 32];
    std::string line;
    if (kind < 8) {
      line = Packet(rng, true);
    } else if (kind < 13) {
      line.append(2, letter).append(Packet(rng, true));
    } else if (kind < 17) {
      line.append("\n").append(2, letter).append(Packet(rng, true)).append(",");
      line.append(std::to_string(rng() % 8)).append(",Boiler House,Tank ");
      line.append(std::to_string(rng() % 100));
    } else if (kind < 19) {
      line = Packet(rng, false) + ",3";
    } else {
      line = "GARBAGE " + std::to_string(rng()) + " ~~ ,x";
    }
    lines.push_back(line);
  }
  return lines;
}

void BM_DecodeLine(benchmark::State& state) {
  const std::vector<std::string> lines = LineMix(4096);
  // As the first link in the Close submenu describes its lines.
  const LineOrigin link{EntryOrdinal(0), "Serial: 1"};
  CountingSink sink;
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(DecodeLine(lines[i], link, sink));
    i = (i + 1) % lines.size();
  }
  state.SetItemsProcessed(state.iterations());
  state.counters["lines/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["accepted"] = static_cast<double>(sink.Count) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_DecodeLine);

// One kind of line over and over: the 28 digits alone, and with a repeater letter and
// the three comma fields.
void RunOneLine(benchmark::State& state, const std::string& line) {
  const LineOrigin link{EntryOrdinal(0), "Serial: 1"};
  CountingSink sink;
  for (auto _ : state) benchmark::DoNotOptimize(DecodeLine(line, link, sink));
  if (sink.Count != static_cast<long>(state.iterations())) state.SkipWithError("line dropped");
  state.counters["lines/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_DecodeLine_PacketOnly(benchmark::State& state) { RunOneLine(state, "1078563412000000000000CFBB00"); }
BENCHMARK(BM_DecodeLine_PacketOnly);

void BM_DecodeLine_WithSuffix(benchmark::State& state) {
  RunOneLine(state, "cc1078563412000000000000CFBB00,3,Lobby,Tank 1");
}
BENCHMARK(BM_DecodeLine_WithSuffix);
}  // namespace

BENCHMARK_MAIN();
