#pragma once
// Date-times as days since 1899-12-30 (fraction = time of day, local clock),
// whole-second differences and formatting.
#include <cmath>
#include <cstdint>
#include <string>

namespace toolkit {

using DateTime = double;
constexpr DateTime NeverTime = -10000.0;
constexpr double SecondsPerDay = 86400.0;
constexpr int32_t MaxSecondsDiff = 2147483647;

// Whole seconds from a to b, halves rounded up; MaxSecondsDiff beyond the 32-bit range.
// Taken in extended precision, as the stored seconds always were.
int32_t SecondsDiffExtended(DateTime a, DateTime b);

// The same result, in double precision wherever that cannot decide otherwise: it runs
// several times per reading. Double and extended precision differ by less than 2^-20 s
// below 2^31 s, so a value farther than Margin from a whole second truncates alike.
inline int32_t SecondsDiff(DateTime a, DateTime b) {
  constexpr double Limit = 2147483647.0 / 86400.0;  // longest span whose seconds fit 32 bits
  constexpr double Margin = 1.0 / 65536.0;
  const double d = b - a;
  if (!(std::fabs(d) < Limit)) return SecondsDiffExtended(a, b);
  const double seconds = d * 86400.0 + 0.5;
  const double whole = std::trunc(seconds);
  const double rest = std::fabs(seconds - whole);
  if (rest > Margin && rest < 1.0 - Margin) return static_cast<int32_t>(whole);
  return SecondsDiffExtended(a, b);
}

DateTime EncodeDateTime(int year, int month, int day, int hour = 0, int minute = 0, int second = 0, int msec = 0);
void DecodeDateTime(DateTime t, int& year, int& month, int& day, int& hour, int& minute, int& second, int& msec);
// Patterns: yyyy yy mm dd hh nn ss zzz; '/' and ':' as written (US settings); other
// characters literal.
std::string FormatDateTime(const std::string& pattern, DateTime t);
// The local wall clock now.
DateTime LocalNow();

}  // namespace toolkit
