#include "toolkit/DateTime.h"

#include <cmath>
#include <ctime>

namespace toolkit {

namespace {

constexpr int64_t MSecsPerDay = 86400000;
// Day numbers (from 1899-12-30) of 0001-01-01 and 9999-12-31: the range a date decodes in.
constexpr int64_t FirstDay = -693593;
constexpr int64_t LastDay = 2958465;
// Days from 1970-01-01 (the civil algorithm's origin) to 1899-12-30.
constexpr int64_t EpochOffset = -25569;

// Proleptic Gregorian calendar <-> day count from 1970-01-01 (H. Hinnant's algorithms).
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

void CivilFromDays(int64_t z, int& y, int& m, int& d) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  y = static_cast<int>(static_cast<int64_t>(yoe) + era * 400 + (m <= 2));
}

std::string Digits(int value, int width) {
  std::string s = std::to_string(value < 0 ? -value : value);
  if (static_cast<int>(s.size()) < width) s.insert(0, static_cast<std::size_t>(width) - s.size(), '0');
  return s;
}

bool StartsWithNoCase(const std::string& s, std::size_t at, const char* token) {
  for (std::size_t i = 0; token[i] != '\0'; ++i) {
    if (at + i >= s.size()) return false;
    char c = s[at + i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != token[i]) return false;
  }
  return true;
}

}  // namespace

int32_t SecondsDiffExtended(DateTime a, DateTime b) {
  const double d = b - a;
  constexpr double Limit = 2147483647.0 / 86400.0;  // longest span whose seconds fit 32 bits
  if (std::isnan(d) || std::fabs(d) >= Limit) return MaxSecondsDiff;
  // Extended precision and truncation toward zero after adding a half: the rounding
  // the stored seconds have always had, also for negative spans (-1.6 s gives -1).
  const long double seconds = static_cast<long double>(d) / (1.0L / 86400.0L) + 0.5L;
  return static_cast<int32_t>(seconds);
}

// Dates before 1899-12-30 are negative; their fraction is still the time of day, as
// its absolute value (-1.25 is 1899-12-29 06:00).
DateTime EncodeDateTime(int year, int month, int day, int hour, int minute, int second, int msec) {
  const double date =
      static_cast<double>(DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) - EpochOffset);
  const double time = (((hour * 60.0 + minute) * 60.0 + second) * 1000.0 + msec) / static_cast<double>(MSecsPerDay);
  return date < 0 ? date - time : date + time;
}

void DecodeDateTime(DateTime t, int& year, int& month, int& day, int& hour, int& minute, int& second, int& msec) {
  // Values outside the calendar (or not numbers) decode as day 0 rather than garbage.
  if (!std::isfinite(t) || t < static_cast<double>(FirstDay) - 1 || t > static_cast<double>(LastDay) + 1) t = 0;
  const double whole = std::trunc(t);
  int64_t days = static_cast<int64_t>(whole);
  // Round once, to whole milliseconds, and carry: 23:59:59.9996 is the next day's 00:00:00.000.
  int64_t ms = std::llround(std::fabs(t - whole) * static_cast<double>(MSecsPerDay));
  if (ms >= MSecsPerDay) {
    ms -= MSecsPerDay;
    days += 1;
  }
  if (days < FirstDay || days > LastDay) {
    days = 0;
    ms = 0;
  }
  CivilFromDays(days + EpochOffset, year, month, day);
  hour = static_cast<int>(ms / 3600000);
  minute = static_cast<int>(ms / 60000 % 60);
  second = static_cast<int>(ms / 1000 % 60);
  msec = static_cast<int>(ms % 1000);
}

std::string FormatDateTime(const std::string& pattern, DateTime t) {
  int y, mo, d, h, mi, s, ms;
  DecodeDateTime(t, y, mo, d, h, mi, s, ms);
  // Longest tokens first: "yyyy" before "yy".
  struct TPart {
    const char* token;
    int value;
    int width;
  };
  const TPart parts[] = {{"yyyy", y, 4}, {"yy", y % 100, 2}, {"mm", mo, 2}, {"dd", d, 2},
                         {"hh", h, 2},   {"nn", mi, 2},      {"ss", s, 2},  {"zzz", ms, 3}};
  std::string out;
  std::size_t i = 0;
  while (i < pattern.size()) {
    bool matched = false;
    for (const TPart& p : parts) {
      if (!StartsWithNoCase(pattern, i, p.token)) continue;
      out += Digits(p.value, p.width);
      i += std::char_traits<char>::length(p.token);
      matched = true;
      break;
    }
    if (!matched) out += pattern[i++];
  }
  return out;
}

DateTime LocalNow() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  tm local{};
  localtime_r(&ts.tv_sec, &local);
  return EncodeDateTime(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                        local.tm_sec, static_cast<int>(ts.tv_nsec / 1000000));
}

}  // namespace toolkit
