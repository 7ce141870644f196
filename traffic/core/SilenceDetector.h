#pragma once
// The silence alarm: a sensor not heard for longer than its own rhythm allows is
// silent until it is heard again. Judged from the core's statistics on its clock-driven
// tick; each sensor's last reception and average gap are kept here, so that a silence
// outlasts the receptions that expire meanwhile.
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "toolkit/DateTime.h"
#include "traffic/core/TrafficModel.h"

namespace traffic {

constexpr double DefaultSilenceFactor = 3;  // silent after 3 times the sensor's own average gap
constexpr int DefaultSilenceMinSec = 120;   // ... and never sooner than this

// When a sensor counts as silent: unheard for more than Factor times its average gap,
// and for more than MinSec. Factor 0 turns the alarm off.
struct SilenceRule {
  double Factor = DefaultSilenceFactor;
  int32_t MinSec = DefaultSilenceMinSec;

  [[nodiscard]] bool On() const { return Factor > 0; }
  // Seconds a sensor with this average gap may go unheard.
  [[nodiscard]] double AllowedSec(float averageGap) const;
};

// A sensor that went silent, or was heard again.
struct SilenceChange {
  uint16_t Sensor = NoSensor;
  bool Silent = false;                               // went silent; false: heard again
  toolkit::DateTime LastHeard = toolkit::NeverTime;  // its last reception before the silence
  int32_t SilentSec = 0;                             // from LastHeard to the change
  float AverageGap = 0;                              // its own, in seconds
  int SilentCount = 0;                               // silent sensors after the change
};

// A silent sensor as it stands now.
struct OverdueSensor {
  uint16_t Sensor = NoSensor;
  toolkit::DateTime LastHeard = toolkit::NeverTime;
  float AverageGap = 0;
  int32_t OverdueSec = 0;  // unheard beyond the allowed time; never below 0
};

class SilenceDetector {
 public:
  SilenceRule Rule;

  // Sensor s was heard; stats are its figures recomputed with the new reception (its
  // LastTime is the reception's). The change when s was silent.
  std::optional<SilenceChange> Heard(uint16_t s, const SensorStats& stats);
  // The tick at now: the change when s has just gone silent. A sensor that never had a
  // gap between two receptions has no rhythm to miss and is not judged.
  std::optional<SilenceChange> Judge(uint16_t s, const SensorStats& stats, toolkit::DateTime now);
  // Clear All: every sensor forgotten, none silent.
  void Clear();

  [[nodiscard]] bool IsSilent(uint16_t s) const { return s < MaxSensors && memory_[s].Silent; }
  [[nodiscard]] int SilentCount() const { return silentCount_; }
  // The silent sensors among the first count, in table order.
  [[nodiscard]] std::vector<OverdueSensor> SilentSensors(uint16_t count, toolkit::DateTime now) const;

 private:
  static constexpr float NoGapYet = -1;
  struct Memory {
    toolkit::DateTime LastHeard = toolkit::NeverTime;
    float AverageGap = NoGapYet;
    bool Silent = false;
  };

  // Sensor s's memory, which Clear then has to reset.
  Memory& MemoryOf(uint16_t s);

  std::array<Memory, MaxSensors> memory_{};
  std::size_t touched_ = 0;  // memories below this may differ from a fresh one
  int silentCount_ = 0;
};

}  // namespace traffic
