#pragma once
// The traffic of a site over simulated time, for the soak: sensors that send at their
// own pace, heard through one or two entry points and relayed by repeaters, repeated
// packets and quick new ones (duplicates by time and by check value), babbling sensors
// and floods, busy and quiet hours, packets that fail their check, Clear All now and
// then and the wall clock set back once. Deterministic for a seed; Qt-free.
#include <cstdint>
#include <queue>
#include <random>
#include <string>
#include <vector>

#include "sim/LineGen.h"

namespace sim {

struct SoakOptions {
  double Hours = 1.0;
  uint32_t Seed = 1;
  int Sensors = 2000;
  int Entries = 6;     // entry numbers 1..Entries in the lines' suffix
  int Repeaters = 20;  // letters of the repeater alphabet in use
};

// One thing that happens at a moment of simulated time (milliseconds since the start,
// always rising; the clock the core reads may run backwards).
struct SoakEvent {
  enum class Kind { Line, ClearAll, SetClockBack };
  Kind What = Kind::Line;
  int64_t AtMs = 0;
  // Line: the text without its terminator, whether its check value holds, and what it
  // names: the plan's sensor, the entry number (255: none), the repeater letter ('\0':
  // none), the packet's CRC and the sensor name it carries ("": none).
  std::string Text;
  bool ValidCheck = true;
  int Sensor = 0;
  uint8_t Entry = 255;
  char Repeater = '\0';
  uint16_t Crc = 0;
  std::string SensorName;
  int64_t BackMs = 0;  // SetClockBack: how far
};

// A sensor of the site as the plan knows it.
struct SoakSensor {
  uint8_t TypeCode;
  int Layout;
  const char* KindName;
  int64_t SerialNumber;
  std::string Name;          // "" for a sensor that never tells a name
  int PeriodMs;              // pace while the site is busy
  uint8_t HomeEntry;         // entry number that hears it first
  uint8_t SecondEntry;       // another one that hears it now and then
  std::vector<char> Relays;  // repeaters that may relay it
  uint32_t Data = 0;         // changes with every new packet
};

class SoakPlan {
 public:
  // Entry number of the lines without a suffix: those of the first link.
  static constexpr uint8_t LinkEntry = 254;
  static constexpr const char* LinkName = "Serial: 1";

  explicit SoakPlan(const SoakOptions& options);

  // The next event before the end of the run; false when there is none left.
  bool Next(SoakEvent& event);
  int64_t EndMs() const { return endMs_; }
  const std::vector<SoakSensor>& Sensors() const { return sensors_; }
  uint64_t Bursts() const { return bursts_; }

 private:
  enum class Step { Transmit, Babble, Resend, Reception, BurstStart, ClearAll, SetClockBack };
  struct Pending {
    int64_t AtMs;
    uint64_t Order;  // keeps equal times in the order they were planned
    Step What;
    int Sensor;
    int64_t UntilMs;  // Babble: last moment
    int PeriodMs;     // Babble: pace
    uint8_t Entry;    // Reception: entry number, 255 none, LinkEntry for no suffix
    char Repeater;    // Reception
    bool WithName;    // Reception: the line carries the sensor name
    Packet Bytes;     // Resend, Reception
  };
  struct Later {
    bool operator()(const Pending& a, const Pending& b) const {
      return a.AtMs != b.AtMs ? a.AtMs > b.AtMs : a.Order > b.Order;
    }
  };

  void Plan(Pending p);
  void PlanOnce(Step what, int64_t atMs);
  void Transmit(const Pending& p);
  void PlanReceptions(int sensor, const Packet& bytes, int64_t atMs);
  void PlanReception(int sensor, const Packet& bytes, int64_t atMs, uint8_t entry, char repeater);
  void StartBurst(int64_t atMs);
  void MakePacket(SoakSensor& sensor, Packet& bytes);
  void Emit(const Pending& p, SoakEvent& event);
  // Busy for the first 20 minutes of every hour (the ring overflows), ten times slower
  // for the rest (receptions expire).
  int PaceMs(int periodMs, int64_t atMs);

  uint32_t Pick(uint32_t n) { return static_cast<uint32_t>(rng_() % n); }
  bool Chance(uint32_t perMille) { return Pick(1000) < perMille; }

  SoakOptions options_;
  int64_t endMs_;
  std::mt19937_64 rng_;
  std::vector<SoakSensor> sensors_;
  std::priority_queue<Pending, std::vector<Pending>, Later> queue_;
  uint64_t order_ = 0;
  uint64_t bursts_ = 0;
};

}  // namespace sim
