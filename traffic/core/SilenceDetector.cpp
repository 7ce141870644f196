#include "traffic/core/SilenceDetector.h"

#include <algorithm>
#include <cmath>

namespace traffic {

namespace {

// A gap is recorded for every reception after the first that is not a duplicate.
bool HasGap(const SensorStats& stats) { return stats.Count - stats.Duplicates >= 2; }

}  // namespace

double SilenceRule::AllowedSec(float averageGap) const {
  return std::max(Factor * static_cast<double>(averageGap), static_cast<double>(MinSec));
}

std::optional<SilenceChange> SilenceDetector::Heard(uint16_t s, const SensorStats& stats) {
  if (s >= MaxSensors) return std::nullopt;
  Memory& m = MemoryOf(s);
  const Memory before = m;
  m.LastHeard = stats.LastTime;
  if (HasGap(stats)) m.AverageGap = stats.AverageGap;
  if (!before.Silent) return std::nullopt;
  m.Silent = false;
  --silentCount_;
  return SilenceChange{.Sensor = s,
                       .Silent = false,
                       .LastHeard = before.LastHeard,
                       .SilentSec = std::max(0, toolkit::SecondsDiff(before.LastHeard, stats.LastTime)),
                       .AverageGap = before.AverageGap,
                       .SilentCount = silentCount_};
}

std::optional<SilenceChange> SilenceDetector::Judge(uint16_t s, const SensorStats& stats, toolkit::DateTime now) {
  if (s >= MaxSensors) return std::nullopt;
  Memory& m = MemoryOf(s);
  if (stats.Count > 0 && HasGap(stats)) m.AverageGap = stats.AverageGap;
  if (m.Silent || !Rule.On() || m.AverageGap == NoGapYet || m.LastHeard == toolkit::NeverTime) return std::nullopt;
  // Most sensors are far from overdue: whole seconds round the span up by at most half a
  // second, so a span a second short of the allowed time needs no exact age.
  const double allowedSec = Rule.AllowedSec(m.AverageGap);
  if ((now - m.LastHeard) * toolkit::SecondsPerDay < allowedSec - 1.0) return std::nullopt;
  // A clock set back makes the age negative: nothing is overdue until it catches up.
  const int32_t age = toolkit::SecondsDiff(m.LastHeard, now);
  if (static_cast<double>(age) <= allowedSec) return std::nullopt;
  m.Silent = true;
  ++silentCount_;
  return SilenceChange{.Sensor = s,
                       .Silent = true,
                       .LastHeard = m.LastHeard,
                       .SilentSec = age,
                       .AverageGap = m.AverageGap,
                       .SilentCount = silentCount_};
}

SilenceDetector::Memory& SilenceDetector::MemoryOf(uint16_t s) {
  touched_ = std::max<std::size_t>(touched_, s + 1u);
  return memory_[s];
}

void SilenceDetector::Clear() {
  std::fill_n(memory_.begin(), touched_, Memory{});
  touched_ = 0;
  silentCount_ = 0;
}

std::vector<OverdueSensor> SilenceDetector::SilentSensors(uint16_t count, toolkit::DateTime now) const {
  std::vector<OverdueSensor> silent;
  if (silentCount_ == 0) return silent;
  const uint16_t n = std::min<uint16_t>(count, MaxSensors);
  for (uint16_t s = 0; s < n; ++s) {
    const Memory& m = memory_[s];
    if (!m.Silent) continue;
    const double overdue = toolkit::SecondsDiff(m.LastHeard, now) - Rule.AllowedSec(m.AverageGap);
    silent.push_back({.Sensor = s,
                      .LastHeard = m.LastHeard,
                      .AverageGap = m.AverageGap,
                      .OverdueSec = static_cast<int32_t>(std::max(0.0, std::floor(overdue)))});
  }
  return silent;
}

}  // namespace traffic
