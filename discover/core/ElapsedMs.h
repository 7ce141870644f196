#pragma once
// Whole milliseconds between two date-times: a difference of days carries rounding noise
// (15 s come out as 14.99999 s), which a comparison with a period must not see.
#include <cmath>

#include "toolkit/DateTime.h"

namespace discover {

inline long long ElapsedMs(toolkit::DateTime from, toolkit::DateTime to) {
  constexpr double MsPerSecond = 1000.0;
  return std::llround((to - from) * toolkit::SecondsPerDay * MsPerSecond);
}

}  // namespace discover
