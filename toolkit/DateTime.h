#pragma once
// Date-times as days since 1899-12-30 (fraction = time of day, local clock),
// whole-second differences and formatting.
#include <cstdint>
#include <string>

namespace toolkit {

using DateTime = double;
constexpr DateTime NeverTime = -10000.0;
constexpr double SecondsPerDay = 86400.0;
constexpr int32_t MaxSecondsDiff = 2147483647;

// Whole seconds from a to b, halves rounded up; MaxSecondsDiff beyond the 32-bit range.
int32_t SecondsDiff(DateTime a, DateTime b);

DateTime EncodeDateTime(int year, int month, int day, int hour = 0, int minute = 0, int second = 0, int msec = 0);
void DecodeDateTime(DateTime t, int& year, int& month, int& day, int& hour, int& minute, int& second, int& msec);
// Patterns: yyyy yy mm dd hh nn ss zzz; '/' and ':' as written (US settings); other
// characters literal.
std::string FormatDateTime(const std::string& pattern, DateTime t);
// The local wall clock now.
DateTime LocalNow();

}  // namespace toolkit
