#pragma once
// The axes of the sensor history plot: a time axis whose labels differ from tick to
// tick (seconds when the span is short) and a gap axis with whole-second labels. Ticks
// fall on round steps, so every label is a value a technician can read off.
#include <cstdint>

#include "toolkit/DateTime.h"

namespace traffic {

constexpr int MaxTimeTicks = 6;
constexpr int MaxGapTicks = 6;
// A single reception still gets an axis a minute wide around it.
constexpr int MinTimeSpanSec = 60;

// What a time label shows: "hh:nn:ss", "hh:nn", or the date with the time.
enum class TimeLabels { Seconds, Minutes, DateAndMinutes };

struct TimeAxis {
  toolkit::DateTime Min;  // on a whole step
  toolkit::DateTime Max;  // on a whole step, after Min
  int StepSec;
  int TickCount;  // (Max - Min) / step + 1, at most the maxTicks asked for
  TimeLabels Labels;
};

struct GapAxis {
  int Max;  // from 0 to Max, above the largest gap
  int Step;
  int TickCount;  // Max / Step + 1
};

// The axis over receptions from first to last (last >= first).
TimeAxis PlanTimeAxis(toolkit::DateTime first, toolkit::DateTime last, int maxTicks = MaxTimeTicks);
// The axis for gaps from 0 to largestGap seconds.
GapAxis PlanGapAxis(int32_t largestGap, int maxTicks = MaxGapTicks);

}  // namespace traffic
