/*
 * Checks the order and the texts of the sensor list's rows. NaturalCompare gives each column its
 * own order. A SortState fed by header clicks holds a primary key and a second key, each with a
 * direction, and CompareSensorRows combines them. In these tests, rows equal on both keys fall to
 * the smallest Run Avg. The last tests turn a SensorRecord into a row and check the cell and
 * header texts.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "traffic/core/SensorRows.h"
#include "toolkit/Text.h"
#include "toolkit/DateTime.h"
#include "traffic/core/SensorKinds.h"

using namespace traffic;

namespace {

// Builds a row for the ordering tests: by default it was never heard, is of kind "PIR" and has no
// duplicates, while SerialText, Texts and the other fields keep their defaults.
SensorRow Row(const std::string& caption, int32_t count, float runAvg, toolkit::DateTime lastTime = toolkit::NeverTime,
              const std::string& kind = "PIR", int32_t dups = 0) {
  SensorRow r;
  r.Caption = caption;
  r.Kind = kind;
  r.Count = count;
  r.Duplicates = dups;
  r.RunningAverage = runAvg;
  r.LastTime = lastTime;
  return r;
}

// Captions in the order the comparison puts them.
std::vector<std::string> Sorted(std::vector<SensorRow> rows, const SortState& state) {
  // The stable sort keeps rows that the comparison calls equal in their given order, so any tie
  // the comparison leaves shows up as input order.
  std::stable_sort(rows.begin(), rows.end(),
                   [&](const SensorRow& a, const SensorRow& b) { return CompareSensorRows(a, b, state) < 0; });
  std::vector<std::string> captions;
  for (const auto& r : rows) captions.push_back(r.Caption);
  return captions;
}

TEST(SensorRows, NaturalOrderOfEveryColumn) {
  struct Case {
    SensorColumn column;
    SensorRow first, second;  // first goes before second
  };
  // Sensor and Kind run A to Z without regard to case, Count, Duplicates and Run Avg run largest
  // first, and Age puts the latest reception first and a sensor never heard last.
  const Case cases[] = {
      {SensorColumn::Sensor, Row("apple", 0, 0), Row("Banana", 0, 0)},
      {SensorColumn::Sensor, Row("ZEBRA", 0, 0), Row("_x", 0, 0)},  // '_' sorts after upper-case letters
      {SensorColumn::Kind, Row("s", 0, 0, 0, "analog"), Row("s", 0, 0, 0, "PIR")},
      {SensorColumn::Count, Row("s", 9, 0), Row("s", 2, 0)},
      {SensorColumn::Duplicates, Row("s", 0, 0, 0, "k", 5), Row("s", 0, 0, 0, "k", 1)},
      {SensorColumn::RunningAverage, Row("s", 0, 2.5f), Row("s", 0, 2.25f)},
      {SensorColumn::Age, Row("s", 0, 0, 45000.5), Row("s", 0, 0, 45000.4)},
      {SensorColumn::Age, Row("s", 0, 0, 45000.4), Row("s", 0, 0, toolkit::NeverTime)},
  };
  for (const Case& c : cases) {
    EXPECT_LT(NaturalCompare(c.column, c.first, c.second), 0) << ColumnIndex(c.column);
    EXPECT_GT(NaturalCompare(c.column, c.second, c.first), 0) << ColumnIndex(c.column);
  }
  EXPECT_EQ(NaturalCompare(SensorColumn::Sensor, Row("abc", 0, 0), Row("ABC", 0, 0)), 0);
  // Single precision: values equal as floats compare equal.
  EXPECT_EQ(NaturalCompare(SensorColumn::RunningAverage, Row("s", 0, 1.0f), Row("s", 0, 1.0f + 1e-9f)), 0);
}

TEST(SensorRows, StartsBySensorWithTiesBySmallestRunAvg) {
  SortState state;
  std::vector<SensorRow> rows = {Row("b", 1, 5), Row("a", 1, 9), Row("a", 1, 3), Row("a", 1, 4)};
  rows[1].Caption = rows[2].Caption = rows[3].Caption = "a";
  rows[1].Kind = "9";
  rows[2].Kind = "3";
  rows[3].Kind = "4";
  std::stable_sort(rows.begin(), rows.end(),
                   [&](const SensorRow& x, const SensorRow& y) { return CompareSensorRows(x, y, state) < 0; });
  EXPECT_EQ(rows[0].Kind, "3");
  EXPECT_EQ(rows[1].Kind, "4");
  EXPECT_EQ(rows[2].Kind, "9");
  EXPECT_EQ(rows[3].Caption, "b");
}

TEST(SensorRows, ColumnClicksSetKeysAndDirections) {
  struct Step {
    int click;  // header position
    SortState expected;
  };
  // SortColumn, SortReverse, SecondColumn, SecondReverse after each click.
  const Step steps[] = {
      {ColumnIndex(SensorColumn::Count), {SensorColumn::Count, false, SensorColumn::Sensor, false}},
      {ColumnIndex(SensorColumn::Sensor), {SensorColumn::Sensor, false, SensorColumn::Count, false}},
      {ColumnIndex(SensorColumn::Sensor), {SensorColumn::Sensor, true, SensorColumn::Count, false}},
      {ColumnIndex(SensorColumn::RunningAverage), {SensorColumn::RunningAverage, true, SensorColumn::Sensor, true}},
      {ColumnIndex(SensorColumn::RunningAverage), {SensorColumn::RunningAverage, false, SensorColumn::Sensor, true}},
      {ColumnIndex(SensorColumn::Age), {SensorColumn::Age, true, SensorColumn::RunningAverage, false}},
      {7, {SensorColumn::Age, true, SensorColumn::RunningAverage, false}},  // no such column: nothing changes
  };
  SortState state;
  for (const Step& s : steps) {
    // Position 7 gives no column, so that click changes nothing. A click on another column makes
    // the old primary key, with its direction, the second key, and a repeated click turns only the
    // primary direction. Run Avg and Age start reversed.
    if (const std::optional<SensorColumn> column = ColumnAt(s.click)) state.ColumnClick(*column);
    EXPECT_EQ(state.SortColumn, s.expected.SortColumn) << s.click;
    EXPECT_EQ(state.SortReverse, s.expected.SortReverse) << s.click;
    EXPECT_EQ(state.SecondColumn, s.expected.SecondColumn) << s.click;
    EXPECT_EQ(state.SecondReverse, s.expected.SecondReverse) << s.click;
  }
}

TEST(SensorRows, CountThenSensorBreaksTiesByLargestCountAndReversesCaptionsOnly) {
  std::vector<SensorRow> rows = {Row("b", 1, 0), Row("a", 2, 0), Row("a", 7, 0), Row("c", 3, 0)};
  rows[1].Caption = "a";
  rows[2].Caption = "A";
  SortState state;
  // Sensor is now the primary key and Count the second: "a" and "A" tie as captions, so Count's
  // largest-first order puts 7 before 2.
  state.ColumnClick(SensorColumn::Count);
  state.ColumnClick(SensorColumn::Sensor);
  auto sorted = [&] {
    std::vector<SensorRow> r = rows;
    std::stable_sort(r.begin(), r.end(),
                     [&](const SensorRow& x, const SensorRow& y) { return CompareSensorRows(x, y, state) < 0; });
    std::vector<int32_t> counts;
    for (auto& x : r) counts.push_back(x.Count);
    return counts;
  };
  EXPECT_EQ(sorted(), (std::vector<int32_t>{7, 2, 1, 3}));
  // Reversed, the captions run c, b, then a/A, but the tie stays 7 before 2 because the second key
  // keeps its own direction, giving 3, 1, 7, 2.
  state.ColumnClick(SensorColumn::Sensor);
  EXPECT_EQ(sorted(), (std::vector<int32_t>{3, 1, 7, 2}));
}

TEST(SensorRows, FirstClickOnAgeShowsLongestSilentFirstAndSilentSensorsOnTop) {
  std::vector<SensorRow> rows = {Row("recent", 1, 0, 45000.9), Row("never", 0, 0), Row("old", 1, 0, 45000.1),
                                 Row("mid", 1, 0, 45000.5)};
  SortState state;
  // The first click reverses Age's natural order, so the earliest reception comes first and a
  // sensor never heard goes ahead of all.
  state.ColumnClick(SensorColumn::Age);
  EXPECT_EQ(Sorted(rows, state), (std::vector<std::string>{"never", "old", "mid", "recent"}));
  state.ColumnClick(SensorColumn::Age);
  EXPECT_EQ(Sorted(rows, state), (std::vector<std::string>{"recent", "mid", "old", "never"}));
}

TEST(SensorRows, FirstClickOnRunAvgShowsSmallestFirst) {
  std::vector<SensorRow> rows = {Row("x", 1, 30), Row("y", 1, 10), Row("z", 1, 20)};
  SortState state;
  state.ColumnClick(SensorColumn::RunningAverage);
  EXPECT_EQ(Sorted(rows, state), (std::vector<std::string>{"y", "z", "x"}));
}

// Natural sort: the sensors without a name first, by serial number (their text order:
// one width, hex digits), then the named ones with their numbers by value. Reversing
// turns the whole order; the tie-breaker is untouched.
TEST(SensorRows, NumbersByValueSortsNamesNaturallyAndSerialNumbersFirst) {
  auto unnamed = [](const char* serial) {
    SensorRow r = Row(serial, 1, 0);
    r.SerialText = serial;
    return r;
  };
  auto named = [](const char* name, const char* serial, float runAvg = 0) {
    SensorRow r = Row(name, 1, runAvg);
    r.SerialText = serial;
    return r;
  };
  const std::vector<SensorRow> rows = {
      named("Sensor 10", "0000000000000001"),   unnamed("00000000000000A1"),
      named("Sensor 2", "0000000000000002", 5), named("Sensor 2", "0000000000000003", 1),
      named("0 Pump", "0000000000000004"),      unnamed("0000000000000099")};
  SortState state;
  // In plain text order "0 Pump" comes first because a space sorts before '0', the serials follow
  // by hex text with 99 before A1, and "Sensor 10" precedes "Sensor 2" because '1' precedes '2'.
  EXPECT_EQ(Sorted(rows, state), (std::vector<std::string>{"0 Pump", "0000000000000099", "00000000000000A1",
                                                           "Sensor 10", "Sensor 2", "Sensor 2"}));
  state.NumbersByValue = true;
  // By value, 2 comes before 10, and every unnamed row, whose caption here is its serial text,
  // goes ahead of the named ones, "0 Pump" included.
  EXPECT_EQ(Sorted(rows, state), (std::vector<std::string>{"0000000000000099", "00000000000000A1", "0 Pump", "Sensor 2",
                                                           "Sensor 2", "Sensor 10"}));
  std::vector<SensorRow> sorted = rows;
  std::stable_sort(sorted.begin(), sorted.end(),
                   [&](const SensorRow& a, const SensorRow& b) { return CompareSensorRows(a, b, state) < 0; });
  EXPECT_EQ(sorted[3].RunningAverage, 1);  // equal names: smallest Run Avg first, as ever
  // A second click on Sensor, already the primary key, reverses the whole order, named and unnamed
  // rows alike.
  state.ColumnClick(SensorColumn::Sensor);
  EXPECT_EQ(Sorted(rows, state), (std::vector<std::string>{"Sensor 10", "Sensor 2", "Sensor 2", "0 Pump",
                                                           "00000000000000A1", "0000000000000099"}));
}

TEST(SensorRows, Texts) {
  // Two decimals are shown. 0.125 is exact in a float, so it is a true tie. 12345.678f is held as
  // about 12345.6777 and rounds to .68.
  EXPECT_EQ(RunAvgText(0), "0.00");
  EXPECT_EQ(RunAvgText(0.125f), "0.13");  // an exact tie rounds up, as the list always did
  EXPECT_EQ(RunAvgText(65.0f), "65.00");
  EXPECT_EQ(RunAvgText(2.004f), "2.00");
  EXPECT_EQ(RunAvgText(12345.678f), "12345.68");
  EXPECT_EQ(AgeText(40), "40");
  EXPECT_EQ(SensorColumnCaption(12), "Sensor (12)");
  EXPECT_EQ(CountColumnCaption(80000), "Count (80000)");
  EXPECT_EQ(CountColumnCaption(120, 5000), "Count (120 of 5000)");
}

TEST(SensorRows, RowsTakeTheRecordsValues) {
  SensorRecord s{};
  s.SerialNumber = 0x1234;
  s.Kind = 12;
  s.Mark = 1;
  s.Stats = {45000.0, 5, 2, 7.5f, 7.5f, 9, 6};
  // A new row shows the serial text and the kind text, but zero counts and a blank age whatever
  // the record's Stats hold, and Sensor keeps the index passed in.
  SensorRow fresh = NewSensorRow(s, 3);
  EXPECT_EQ(fresh.Sensor, 3);
  EXPECT_EQ(fresh.Texts, (std::array<std::string, 6>{SerialNumberText(0x1234), "PIR", "0", "0", "0", ""}));
  toolkit::SetField(s.Name, SensorNameWidth, "Hall");
  // A name set on the record replaces the serial text, the Stats and the given age fill the other
  // cells, and Mark follows the record's Mark.
  SensorRow shown = ShownSensorRow(s, 3, 40);
  EXPECT_TRUE(shown.Mark);
  EXPECT_EQ(shown.Texts, (std::array<std::string, 6>{"Hall", "PIR", "5", "2", "7.50", "40"}));
  // After the clock went back the last reception lies ahead: the age is negative.
  EXPECT_EQ(ShownSensorRow(s, 3, -120).Texts[ColumnIndex(SensorColumn::Age)], "-120");
  s.Stats.LastTime = toolkit::NeverTime;
  // With no reception at all the age cell is blank, whatever age is passed.
  EXPECT_EQ(ShownSensorRow(s, 3, -1).Texts[ColumnIndex(SensorColumn::Age)], "");
  s.Stats.RunningAverage = 65.0f;
  // Without the flag the numeric Run Avg is refreshed but its text is kept. With the flag both
  // change. The age text follows the value passed either way.
  AgeSensorRow(shown, s, 100, false);
  EXPECT_EQ(shown.Texts[ColumnIndex(SensorColumn::RunningAverage)], "7.50");
  EXPECT_EQ(shown.RunningAverage, 65.0f);
  AgeSensorRow(shown, s, 101, true);
  EXPECT_EQ(shown.Texts[ColumnIndex(SensorColumn::RunningAverage)], "65.00");
  EXPECT_EQ(shown.Texts[ColumnIndex(SensorColumn::Age)], "101");
  AgeSensorRow(shown, s, -5, false);
  EXPECT_EQ(shown.Texts[ColumnIndex(SensorColumn::Age)], "-5");
}

}  // namespace
