#include "sim/SoakPlan.h"

#include <algorithm>
#include <cstring>

namespace sim {

namespace {
constexpr int64_t MsPerMinute = 60 * 1000;
constexpr int64_t MsPerHour = 60 * MsPerMinute;
constexpr int64_t ClearAllEveryMs = 6 * MsPerHour;  // about one Clear All per 6 hours
constexpr int64_t BurstEveryMs = 8 * MsPerMinute;   // a babbling sensor or a flood, on average
constexpr int BusyMinutes = 20;                     // of every hour
constexpr int QuietSlowdown = 10;

// A random offset below span (0 when span is 0).
uint32_t Span(int64_t span) { return static_cast<uint32_t>(std::max<int64_t>(1, span)); }

// Type codes with their serial-number layouts and kind names; 0xFF is in no kind table.
struct SoakKind {
  uint8_t Code;
  int Layout;
  const char* Name;
};
constexpr SoakKind SoakKinds[] = {{0x10, 0, "DualCounter"}, {0x08, 0, "2CntRange"}, {0x7C, 0, "RepeaterII"},
                                  {0x1F, 1, "Discrete"},    {0x40, 1, "Analog"},    {0x53, 1, "Temperature"},
                                  {0xFF, 0, "Unknown"}};
constexpr int SoakKindCount = sizeof(SoakKinds) / sizeof(SoakKinds[0]);

constexpr int64_t Layout0Base = 0x10000000;  // bits 24..25 stay clear: byte 4's low bits are no part of it
constexpr int64_t Layout1Base = 0x0100000000000000;
constexpr uint64_t NegativeBase = 0xF000000000000000;  // the top bit set: a negative serial number

const char* const EntryPlaces[] = {"Hall", "Lobby", "Yard", "Roof", "Tank Room", "Gate", "Cellar", "Dock"};
constexpr int EntryPlaceCount = sizeof(EntryPlaces) / sizeof(EntryPlaces[0]);

std::string EntryName(uint8_t entry) { return EntryPlaces[entry % EntryPlaceCount]; }

std::string SensorName(int i) {
  if (i % 10 < 3) return "";  // never named
  if (i % 500 == 7) return "A name longer than the field holds: " + std::to_string(i);
  if (i % 500 == 9) return "Valve \"" + std::to_string(i) + "\"";
  return "Tank " + std::to_string(i + 1);
}
}  // namespace

SoakPlan::SoakPlan(const SoakOptions& options)
    : options_(options), endMs_(static_cast<int64_t>(options.Hours * MsPerHour)), rng_(options.Seed) {
  options_.Entries = std::clamp(options_.Entries, 1, 200);
  options_.Repeaters = std::clamp(options_.Repeaters, 1, LineGen::MaxRepeaters);
  for (int i = 0; i < options_.Sensors; ++i) {
    const SoakKind& kind = SoakKinds[i % SoakKindCount];
    SoakSensor s{kind.Code, kind.Layout, kind.Name, 0, SensorName(i), 10000 + static_cast<int>(Pick(50000)),
                 0,         0,           {},        0};
    if (kind.Layout == 0)
      s.SerialNumber = Layout0Base + static_cast<int64_t>(i) * 131;
    else if (i % 3 == 0)
      s.SerialNumber = static_cast<int64_t>(NegativeBase + static_cast<uint64_t>(i));
    else
      s.SerialNumber = Layout1Base + static_cast<int64_t>(i) * 1000003;
    s.HomeEntry = static_cast<uint8_t>(1 + Pick(options_.Entries));
    s.SecondEntry = static_cast<uint8_t>(1 + Pick(options_.Entries));
    for (uint32_t k = 0, n = 1 + Pick(3); k < n; ++k)
      s.Relays.push_back(LineGen::RepeaterLetters[Pick(options_.Repeaters)]);
    sensors_.push_back(s);
    Plan({static_cast<int64_t>(Pick(s.PeriodMs)), 0, Step::Transmit, i, 0, 0, 0, '\0', false, {}});
  }
  // Clear All once in every stretch of six hours (once in a shorter run), late in it, so
  // that the ring has overwritten and expired receptions when it comes.
  const int64_t stretches = std::max<int64_t>(1, endMs_ / ClearAllEveryMs);
  const int64_t stretch = endMs_ / stretches;
  for (int64_t k = 0; k < stretches; ++k)
    PlanOnce(Step::ClearAll, k * stretch + stretch * 3 / 4 + static_cast<int64_t>(Pick(Span(stretch / 5))));
  // The clock set back once, in the first half of the run, early in a quiet stretch so that
  // expiry catches up within the hour: until the clock is past the times it went back
  // over, the entry and repeater counts walk all receptions of the last 10 minutes.
  const int64_t hours = std::max<int64_t>(1, endMs_ / MsPerHour / 2);
  PlanOnce(Step::SetClockBack, static_cast<int64_t>(Pick(static_cast<uint32_t>(hours))) * MsPerHour +
                                   (BusyMinutes + 1) * MsPerMinute + static_cast<int64_t>(Pick(9 * MsPerMinute)));
  for (int64_t at = 0; at < endMs_;) {
    at += 1 + static_cast<int64_t>(Pick(static_cast<uint32_t>(2 * BurstEveryMs)));
    PlanOnce(Step::BurstStart, at);
  }
}

void SoakPlan::Plan(Pending p) {
  if (p.AtMs >= endMs_) return;
  p.Order = order_++;
  queue_.push(p);
}

void SoakPlan::PlanOnce(Step what, int64_t atMs) { Plan({atMs, 0, what, 0, 0, 0, 0, '\0', false, {}}); }

int SoakPlan::PaceMs(int periodMs, int64_t atMs) {
  const bool quiet = (atMs % MsPerHour) >= BusyMinutes * MsPerMinute;
  const int pace = quiet ? periodMs * QuietSlowdown : periodMs;
  return pace / 2 + static_cast<int>(Pick(static_cast<uint32_t>(pace)));  // jitter of +-50 %
}

bool SoakPlan::Next(SoakEvent& event) {
  while (!queue_.empty()) {
    const Pending p = queue_.top();
    queue_.pop();
    switch (p.What) {
      case Step::Transmit:
        Transmit(p);
        Plan({p.AtMs + PaceMs(sensors_[p.Sensor].PeriodMs, p.AtMs),
              0,
              Step::Transmit,
              p.Sensor,
              0,
              0,
              0,
              '\0',
              false,
              {}});
        break;
      case Step::Babble:
        Transmit(p);
        if (p.PeriodMs > 0 && p.AtMs + p.PeriodMs <= p.UntilMs) {
          Pending next = p;
          next.AtMs += p.PeriodMs;
          Plan(next);
        }
        break;
      case Step::Resend: PlanReceptions(p.Sensor, p.Bytes, p.AtMs); break;
      case Step::BurstStart: StartBurst(p.AtMs); break;
      case Step::Reception: Emit(p, event); return true;
      case Step::ClearAll:
        event = {};
        event.What = SoakEvent::Kind::ClearAll;
        event.AtMs = p.AtMs;
        return true;
      case Step::SetClockBack:
        event = {};
        event.What = SoakEvent::Kind::SetClockBack;
        event.AtMs = p.AtMs;
        event.BackMs = 2 * MsPerMinute + static_cast<int64_t>(Pick(3 * MsPerMinute));
        return true;
    }
  }
  return false;
}

void SoakPlan::MakePacket(SoakSensor& sensor, Packet& bytes) {
  std::memset(bytes, 0, sizeof(bytes));
  bytes[0] = sensor.TypeCode;
  const uint64_t serial = static_cast<uint64_t>(sensor.SerialNumber);
  const int serialBytes = sensor.Layout == 0 ? 4 : 8;
  for (int i = 0; i < serialBytes; ++i) bytes[1 + i] = static_cast<uint8_t>(serial >> (8 * i));
  if (sensor.Layout == 0) bytes[4] = static_cast<uint8_t>(bytes[4] | Pick(4));  // locator bits, no part of the serial
  ++sensor.Data;
  for (int i = 1 + serialBytes, k = 0; i < 11; ++i, ++k) bytes[i] = static_cast<uint8_t>(sensor.Data >> (8 * (k % 4)));
  bytes[13] = static_cast<uint8_t>(Pick(256));
  SealPacket(bytes);
}

// One packet sent: heard on its paths; now and then sent again unchanged (a duplicate by
// check value when soon enough) or followed soon by a new one (a duplicate by time only).
void SoakPlan::Transmit(const Pending& p) {
  Packet bytes;
  MakePacket(sensors_[p.Sensor], bytes);
  PlanReceptions(p.Sensor, bytes, p.AtMs);
  if (Chance(50)) {
    // Whole seconds now and then: the duplicate limit itself and the half second after it.
    const int64_t delay = Chance(300) ? 1000 * (1 + Pick(12)) + (Chance(500) ? 500 : 0) : 500 + Pick(12000);
    Pending again{p.AtMs + delay, 0, Step::Resend, p.Sensor, 0, 0, 0, '\0', false, {}};
    std::memcpy(again.Bytes, bytes, sizeof(bytes));
    Plan(again);
  }
  if (Chance(50)) {
    const int64_t at = p.AtMs + 500 + static_cast<int64_t>(Pick(12000));
    Plan({at, 0, Step::Babble, p.Sensor, at, 0, 0, '\0', false, {}});  // one more packet
  }
}

void SoakPlan::PlanReceptions(int sensor, const Packet& bytes, int64_t atMs) {
  const SoakSensor& s = sensors_[sensor];
  const uint32_t way = Pick(100);
  if (way < 5)
    PlanReception(sensor, bytes, atMs, LinkEntry, '\0');  // a line without suffix
  else if (way < 9)
    PlanReception(sensor, bytes, atMs, 255, '\0');  // ",,name": no entry point
  else
    PlanReception(sensor, bytes, atMs, s.HomeEntry, '\0');
  if (Chance(300)) PlanReception(sensor, bytes, atMs + Pick(1500), s.SecondEntry, '\0');
  if (Chance(400))
    PlanReception(sensor, bytes, atMs + 200 + Pick(1800), s.HomeEntry,
                  s.Relays[Pick(static_cast<uint32_t>(s.Relays.size()))]);
  if (Chance(10)) {
    // A stray path: over a day a sensor meets more entry points and repeaters than it has slots.
    PlanReception(sensor, bytes, atMs + Pick(3000), static_cast<uint8_t>(1 + Pick(options_.Entries)),
                  LineGen::RepeaterLetters[Pick(options_.Repeaters)]);
  }
}

void SoakPlan::PlanReception(int sensor, const Packet& bytes, int64_t atMs, uint8_t entry, char repeater) {
  Pending p{atMs, 0, Step::Reception, sensor, 0, 0, entry, repeater, Chance(500), {}};
  std::memcpy(p.Bytes, bytes, sizeof(bytes));
  Plan(p);
}

void SoakPlan::StartBurst(int64_t atMs) {
  ++bursts_;
  const int sensorCount = static_cast<int>(sensors_.size());
  if (Chance(500)) {
    // One sensor babbling every 100..300 ms for one to four minutes: a long chain.
    const int period = 100 + static_cast<int>(Pick(200));
    Plan({atMs,
          0,
          Step::Babble,
          static_cast<int>(Pick(sensorCount)),
          atMs + 60000 + Pick(180000),
          period,
          0,
          '\0',
          false,
          {}});
    return;
  }
  // A flood: a hundred sensors every one to two seconds for a minute.
  for (int k = 0; k < 100; ++k)
    Plan({atMs + Pick(1000),
          0,
          Step::Babble,
          static_cast<int>(Pick(sensorCount)),
          atMs + 60000,
          1000 + static_cast<int>(Pick(1000)),
          0,
          '\0',
          false,
          {}});
}

void SoakPlan::Emit(const Pending& p, SoakEvent& event) {
  const SoakSensor& s = sensors_[p.Sensor];
  event = {};
  event.What = SoakEvent::Kind::Line;
  event.AtMs = p.AtMs;
  event.Sensor = p.Sensor;
  event.Repeater = p.Repeater;
  event.Crc = Crc16(p.Bytes, 11);
  Packet bytes;
  std::memcpy(bytes, p.Bytes, sizeof(bytes));
  event.ValidCheck = !Chance(2);
  if (!event.ValidCheck) bytes[11] ^= 1;
  event.Text.reserve(64);
  if (p.Repeater != '\0') event.Text.assign(2, p.Repeater);
  event.Text += PacketHex(bytes);
  event.SensorName = p.WithName ? s.Name : "";
  if (p.Entry == LinkEntry) {
    event.Entry = LinkEntry;  // the link's entry number; such a line carries no name
    event.SensorName.clear();
    return;
  }
  event.Entry = p.Entry;
  event.Text += ',';
  if (p.Entry != 255) event.Text += std::to_string(p.Entry);
  event.Text += ',' + EntryName(p.Entry);
  if (!event.SensorName.empty()) event.Text += ',' + event.SensorName;
}

}  // namespace sim
