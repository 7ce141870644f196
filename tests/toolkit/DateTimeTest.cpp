#include <gtest/gtest.h>

#include <cmath>
#include <ctime>
#include <limits>
#include <random>

#include "toolkit/DateTime.h"
#include "toolkit/Clock.h"

using namespace toolkit;

namespace {

constexpr DateTime Base = 45000.0;  // 2023-03-15, a typical run's date
constexpr double Sec = 1.0 / 86400.0;

TEST(SecondsDiff, RoundsHalvesUpAndTruncatesTowardZero) {
  struct {
    double days;  // B - A
    int32_t seconds;
  } const cases[] = {
      {0, 0},
      {1.4 * Sec, 1},
      {1.6 * Sec, 2},
      {-1.4 * Sec, 0},
      {-1.6 * Sec, -1},
      {-2.6 * Sec, -2},
      {30.0, 30 * 86400},
      {24855.0, 24855 * 86400},
      {-1.0 * Sec, 0},  // the half is added before truncating, negative spans too
      {-24855.0, -24855 * 86400 + 1},
      {24856.0, MaxSecondsDiff},
      {-24856.0, MaxSecondsDiff},  // large negative spans are the maximum too
      {2147483647.0 / 86400.0, MaxSecondsDiff},
      {1e300, MaxSecondsDiff},
  };
  for (const auto& c : cases) EXPECT_EQ(SecondsDiff(Base, Base + c.days), c.seconds) << c.days << " days";
}

TEST(SecondsDiff, EdgeOfRangeAndNotANumber) {
  const double justInside = std::nextafter(2147483647.0 / 86400.0, 0.0);
  EXPECT_EQ(SecondsDiff(0.0, justInside), MaxSecondsDiff);
  EXPECT_EQ(SecondsDiff(0.0, -justInside), -2147483646);
  EXPECT_EQ(SecondsDiff(0.0, std::numeric_limits<double>::quiet_NaN()), MaxSecondsDiff);
  EXPECT_EQ(SecondsDiff(0.0, std::numeric_limits<double>::infinity()), MaxSecondsDiff);
  EXPECT_EQ(SecondsDiff(NeverTime, Base), MaxSecondsDiff);  // no time vs now: far apart
}

// The double-precision path must give the extended-precision seconds everywhere, most
// of all next to the half seconds where the rounding turns: times a few ulps either side
// of them, at ages from milliseconds to the edge of the range, from millisecond clocks.
TEST(SecondsDiff, EqualsTheExtendedPrecisionResult) {
  std::mt19937_64 rng(17);
  std::uniform_real_distribution<double> start(-700000.0, 2900000.0);
  const double spans[] = {1e-3, 1.0, 60.0, 1800.0, 86400.0, 1e6, 1e8, 2.1e9};
  for (int i = 0; i < 200000; ++i) {
    const DateTime starts[] = {0.0, Base, start(rng)};  // from 0 the span's own ulps count
    const DateTime a = starts[i % 3];
    const double span = spans[i % std::size(spans)];
    double seconds = std::uniform_real_distribution<double>(-span, span)(rng);
    if (i % 2 == 0) seconds = std::floor(seconds) + 0.5;              // on a turning point
    if (i % 8 == 1) seconds = std::round(seconds * 1000.0) / 1000.0;  // a millisecond clock
    DateTime b = a + seconds / 86400.0;
    for (int step = static_cast<int>(rng() % 7) - 3; step != 0; step += step > 0 ? -1 : 1)
      b = std::nextafter(b, step > 0 ? 1e300 : -1e300);
    ASSERT_EQ(SecondsDiff(a, b), SecondsDiffExtended(a, b)) << std::hexfloat << a << " " << b;
  }
}

struct TStamp {
  int y, mo, d, h, mi, s, ms;
  bool operator==(const TStamp&) const = default;
};

std::ostream& operator<<(std::ostream& os, const TStamp& t) {
  return os << t.y << '-' << t.mo << '-' << t.d << ' ' << t.h << ':' << t.mi << ':' << t.s << '.' << t.ms;
}

TStamp Decode(DateTime t) {
  TStamp s{};
  DecodeDateTime(t, s.y, s.mo, s.d, s.h, s.mi, s.s, s.ms);
  return s;
}

TEST(DateTime, EncodeDecodeKnownValues) {
  struct {
    TStamp stamp;
    DateTime value;
  } const cases[] = {
      {{1899, 12, 30, 0, 0, 0, 0}, 0.0},       {{1899, 12, 30, 12, 0, 0, 0}, 0.5},
      {{1900, 1, 1, 0, 0, 0, 0}, 2.0},         {{2000, 1, 1, 6, 0, 0, 0}, 36526.25},
      {{2023, 3, 15, 0, 0, 0, 0}, 45000.0},    {{2024, 2, 29, 18, 0, 0, 0}, 45351.75},
      {{1899, 12, 29, 6, 0, 0, 0}, -1.25},  // before the origin: fraction is still the time of day
      {{1872, 8, 13, 0, 0, 0, 0}, NeverTime},  {{1, 1, 1, 0, 0, 0, 0}, -693593.0},
      {{9999, 12, 31, 0, 0, 0, 0}, 2958465.0},
  };
  for (const auto& c : cases) {
    const TStamp& s = c.stamp;
    EXPECT_DOUBLE_EQ(EncodeDateTime(s.y, s.mo, s.d, s.h, s.mi, s.s, s.ms), c.value) << s;
    EXPECT_EQ(Decode(c.value), s) << c.value;
  }
}

TEST(DateTime, DecodeRoundsOnceToMilliseconds) {
  const DateTime midnight = EncodeDateTime(2024, 12, 31, 23, 59, 59);
  EXPECT_EQ(Decode(midnight + 0.9994 * Sec), (TStamp{2024, 12, 31, 23, 59, 59, 999}));
  EXPECT_EQ(Decode(midnight + 0.9996 * Sec), (TStamp{2025, 1, 1, 0, 0, 0, 0}));
  // Round trip of every millisecond of one awkward second.
  for (int ms = 0; ms < 1000; ++ms)
    EXPECT_EQ(Decode(EncodeDateTime(2023, 3, 15, 13, 59, 59, ms)), (TStamp{2023, 3, 15, 13, 59, 59, ms}));
  // Just before midnight of a day before the origin carries into the next calendar day.
  EXPECT_EQ(Decode(-1.0 - (1.0 - 0.0004 * Sec / 1000)), (TStamp{1899, 12, 30, 0, 0, 0, 0}));
}

TEST(DateTime, ValuesOutsideTheCalendarDecodeAsDayZero) {
  const TStamp zero{1899, 12, 30, 0, 0, 0, 0};
  EXPECT_EQ(Decode(std::numeric_limits<double>::quiet_NaN()), zero);
  EXPECT_EQ(Decode(std::numeric_limits<double>::infinity()), zero);
  EXPECT_EQ(Decode(1e18), zero);
  EXPECT_EQ(Decode(-1e18), zero);
}

TEST(FormatDateTime, Patterns) {
  const DateTime t = EncodeDateTime(2024, 2, 9, 7, 5, 3, 42);
  struct {
    const char* pattern;
    DateTime value;
    const char* text;
  } const cases[] = {
      {"hh:nn:ss", t, "07:05:03"},
      {"mm/dd/yy hh:nn:ss", t, "02/09/24 07:05:03"},
      {"yyyy-mm-dd hh:nn:ss.zzz", t, "2024-02-09 07:05:03.042"},
      {"yyyymmdd_hhnnss", t, "20240209_070503"},
      {"YYYY/MM/DD HH:NN:SS", t, "2024/02/09 07:05:03"},
      {"mm/dd/yy hh:nn:ss", NeverTime, "08/13/72 00:00:00"},
      {"mm/dd/yyyy hh:nn", -1.25, "12/29/1899 06:00"},
      {"yy", EncodeDateTime(2005, 1, 1), "05"},
      {"Run at hh!", t, "Run at 07!"},  // other letters stay as they are
      {"", t, ""},
      {"hh:nn:ss.zzz", EncodeDateTime(2024, 12, 31, 23, 59, 59) + 0.9996 * Sec, "00:00:00.000"},
      {"hh:nn:ss.zzz", EncodeDateTime(2024, 12, 31, 23, 59, 59) + 0.9994 * Sec, "23:59:59.999"},
      {"ss.zzz", EncodeDateTime(2024, 1, 1, 0, 0, 59) + 0.9997 * Sec, "00.000"},  // never "60"
      {"nn:ss", EncodeDateTime(2024, 1, 1, 0, 10, 59) + 0.9999 * Sec, "11:00"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatDateTime(c.pattern, c.value), c.text) << c.pattern;
}

TEST(LocalNow, FollowsTheLocalWallClock) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  const DateTime expected =
      EncodeDateTime(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
  EXPECT_LE(std::abs(SecondsDiff(expected, LocalNow())), 2);
  LocalClock clock;
  EXPECT_LE(std::abs(SecondsDiff(expected, clock.Now())), 2);
}

TEST(Clock, ManualClockAdvancesInSeconds) {
  ManualClock clock(Base);
  clock.AdvanceSeconds(90);
  EXPECT_EQ(SecondsDiff(Base, clock.Now()), 90);
  clock.Set(NeverTime);
  EXPECT_EQ(clock.Now(), NeverTime);
}

}  // namespace
