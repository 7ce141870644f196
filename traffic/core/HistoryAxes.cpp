#include "traffic/core/HistoryAxes.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace traffic {

namespace {

constexpr int SecondsPerMinute = 60;
constexpr int SecondsPerDay = 86400;
// Steps a clock face makes sense of; the largest covers any span held.
constexpr std::array<int, 20> TimeSteps = {1,   2,    5,    10,   15,    30,    60,    120,   300,    600,
                                           900, 1800, 3600, 7200, 10800, 21600, 43200, 86400, 604800, 2592000};

int64_t FloorTo(int64_t value, int64_t step) {
  const int64_t q = value / step;
  return (q * step > value ? q - 1 : q) * step;
}

int64_t CeilTo(int64_t value, int64_t step) { return -FloorTo(-value, step); }

}  // namespace

TimeAxis PlanTimeAxis(toolkit::DateTime first, toolkit::DateTime last, int maxTicks) {
  // Whole seconds since the date-time origin (a midnight), so steps fall on the clock.
  auto lo = static_cast<int64_t>(std::floor(first * SecondsPerDay + 1e-6));
  auto hi = static_cast<int64_t>(std::ceil(last * SecondsPerDay - 1e-6));
  hi = std::max(hi, lo);
  if (hi - lo < MinTimeSpanSec) {
    const int64_t widen = MinTimeSpanSec - (hi - lo);
    lo -= widen / 2;
    hi += widen - widen / 2;
  }
  maxTicks = std::max(maxTicks, 2);
  int step = TimeSteps.back();
  int64_t min = FloorTo(lo, step), max = CeilTo(hi, step);
  for (int candidate : TimeSteps) {
    const int64_t a = FloorTo(lo, candidate), b = CeilTo(hi, candidate);
    if ((b - a) / candidate + 1 <= maxTicks) {
      step = candidate;
      min = a;
      max = b;
      break;
    }
  }
  if (max == min) max += step;
  // Times of day repeat once the axis spans a day: the date tells them apart.
  TimeLabels labels = TimeLabels::Minutes;
  if (step < SecondsPerMinute) labels = TimeLabels::Seconds;
  if (max - min >= SecondsPerDay) labels = TimeLabels::DateAndMinutes;
  return {static_cast<double>(min) / SecondsPerDay, static_cast<double>(max) / SecondsPerDay, step,
          static_cast<int>((max - min) / step + 1), labels};
}

GapAxis PlanGapAxis(int32_t largestGap, int maxTicks) {
  const int64_t top = static_cast<int64_t>(std::max(largestGap, 0)) + 1;  // the largest stays below the edge
  maxTicks = std::max(maxTicks, 2);
  // 1, 2, 5, 10, 20, 50, ...
  for (int64_t decade = 1;; decade *= 10) {
    for (int64_t factor : {1, 2, 5}) {
      const int64_t step = decade * factor;
      const int64_t max = CeilTo(top, step);
      if (max / step + 1 <= maxTicks)
        return {static_cast<int>(max), static_cast<int>(step), static_cast<int>(max / step + 1)};
    }
  }
}

}  // namespace traffic
