/*
 * Builds the sensor list's rows from SensorRecords and orders them. A row holds raw keys for
 * NaturalCompare and the Texts it shows. NewSensorRow, ShownSensorRow and AgeSensorRow each decide
 * which texts to refresh. SortState::ColumnClick sets the two keys that CompareSensorRows reads.
 */
#include "traffic/core/SensorRows.h"

#include <cmath>
#include <cstdio>

#include "toolkit/Text.h"
#include "toolkit/DateTime.h"
#include "traffic/core/NaturalOrder.h"
#include "traffic/core/SensorKinds.h"

namespace traffic {

// Run Avg and Age start reversed, so the first click lists the smallest averages and the oldest
// activity first.
const std::array<bool, SensorColumnCount> DefaultReverse = {false, false, false, false, true, true};

namespace {

template <typename T>
int Sign(T value) {
  // Returns -1, 0 or 1, so a float difference such as 0.3 still counts as 1 rather than being cut
  // to 0 by conversion to int.
  return (value > 0) - (value < 0);
}

void TakeKeys(SensorRow& row, const SensorRecord& sensor) {
  row.Mark = sensor.Mark != 0;
  row.Caption = DisplayName(sensor);
  row.SerialText = SerialNumberText(sensor.SerialNumber);
  row.Kind = KindName(sensor.Kind);
  row.Count = sensor.Stats.Count;
  row.Duplicates = sensor.Stats.Duplicates;
  row.RunningAverage = sensor.Stats.RunningAverage;
  row.LastTime = sensor.Stats.LastTime;
}

// Serial number texts have one width, so their text order is their numeric order; read
// as decimal numbers they would not be (hex digits). They keep it and go first.
int CompareCaptionsByValue(const SensorRow& a, const SensorRow& b) {
  // A caption equal to its serial text means the sensor has no name.
  const bool aNamed = a.Caption != a.SerialText;
  const bool bNamed = b.Caption != b.SerialText;
  // Unnamed before named: an unnamed a against a named b gives -1.
  if (aNamed != bNamed) return aNamed ? 1 : -1;
  if (!aNamed) return toolkit::CompareTextAscii(a.Caption, b.Caption);
  return CompareNaturalText(a.Caption, b.Caption);
}

}  // namespace

SensorRow NewSensorRow(const SensorRecord& sensor, uint16_t index) {
  SensorRow row;
  row.Sensor = index;
  TakeKeys(row, sensor);
  // A fresh row never shows the red mark, even when the record carries one.
  row.Mark = false;
  // Placeholder texts, while the keys above keep the record's real values, so a new row already
  // sorts by its figures.
  row.Texts = {row.Caption, row.Kind, "0", "0", "0", ""};
  return row;
}

SensorRow ShownSensorRow(const SensorRecord& sensor, uint16_t index, int32_t age) {
  SensorRow row;
  row.Sensor = index;
  TakeKeys(row, sensor);
  row.Texts = {row.Caption,
               row.Kind,
               std::to_string(row.Count),
               std::to_string(row.Duplicates),
               RunAvgText(row.RunningAverage),
               sensor.Stats.LastTime == toolkit::NeverTime ? "" : AgeText(age)};
  return row;
}

void AgeSensorRow(SensorRow& row, const SensorRecord& sensor, int32_t age, bool runAvgChanged) {
  // The key always follows the record, but the text changes only when asked; Count, Duplicates and
  // LastTime stay as they were.
  row.RunningAverage = sensor.Stats.RunningAverage;
  if (runAvgChanged) row.Texts[ColumnIndex(SensorColumn::RunningAverage)] = RunAvgText(row.RunningAverage);
  row.Texts[ColumnIndex(SensorColumn::Age)] = AgeText(age);
}

std::string RunAvgText(float runAvg) {
  // A float times 100 is exact in a double, so ties such as 0.125 round away from zero.
  long long hundredths = std::llround(static_cast<double>(runAvg) * 100.0);
  // The sign comes from the rounded value, so -0.004 gives 0 and prints "0.00", not "-0.00".
  const char* sign = hundredths < 0 ? "-" : "";
  long long magnitude = std::llabs(hundredths);
  char text[32];
  // Splitting off the sign keeps -0.5 (-50 hundredths) as "-0.50"; dividing -50 by 100 would give
  // 0 and lose it.
  std::snprintf(text, sizeof text, "%s%lld.%02lld", sign, magnitude / 100, magnitude % 100);
  return text;
}

// A clock set back (end of summer time) gives negative ages; they show as such.
std::string AgeText(int32_t age) { return std::to_string(age); }

std::string SensorColumnCaption(uint16_t sensorCount) { return "Sensor (" + std::to_string(sensorCount) + ")"; }

std::string CountColumnCaption(uint32_t readCount) { return "Count (" + std::to_string(readCount) + ")"; }

std::string CountColumnCaption(uint32_t inView, uint32_t readCount) {
  return "Count (" + std::to_string(inView) + " of " + std::to_string(readCount) + ")";
}

std::optional<SensorColumn> ColumnAt(int index) {
  // Example: -1 or 6 gives nullopt.
  if (index < 0 || index >= SensorColumnCount) return std::nullopt;
  return static_cast<SensorColumn>(index);
}

void SortState::ColumnClick(SensorColumn column) {
  if (column == SortColumn) {
    SortReverse = !SortReverse;
    return;
  }
  // The old sort column and its direction become the tie-breaker. Example: from Sensor ascending,
  // a click on Count makes Sensor the second key and sorts Count by DefaultReverse[2], which is
  // false.
  SecondColumn = SortColumn;
  SecondReverse = SortReverse;
  SortColumn = column;
  SortReverse = DefaultReverse[ColumnIndex(column)];
}

int NaturalCompare(SensorColumn column, const SensorRow& a, const SensorRow& b, bool numbersByValue) {
  switch (column) {
    case SensorColumn::Sensor:
      return numbersByValue ? CompareCaptionsByValue(a, b) : toolkit::CompareTextAscii(a.Caption, b.Caption);
    case SensorColumn::Kind: return toolkit::CompareTextAscii(a.Kind, b.Kind);
    // A larger count on a gives a negative result, so the largest counts come first.
    case SensorColumn::Count: return b.Count - a.Count;
    case SensorColumn::Duplicates: return b.Duplicates - a.Duplicates;
    case SensorColumn::RunningAverage: return Sign(b.RunningAverage - a.RunningAverage);  // single precision, as stored
    // The later LastTime comes first, which puts the smallest age first.
    case SensorColumn::Age: return Sign(b.LastTime - a.LastTime);
  }
  // Reached only for values outside the enum, which then compare equal.
  return 0;
}

int CompareSensorRows(const SensorRow& a, const SensorRow& b, const SortState& state) {
  int first = NaturalCompare(state.SortColumn, a, b, state.NumbersByValue);
  // The reversal negates the result, and the tie-breaker has its own reversal; rows equal on both
  // keys return 0.
  if (state.SortReverse) first = -first;
  if (first != 0) return first;
  int second = NaturalCompare(state.SecondColumn, a, b, state.NumbersByValue);
  return state.SecondReverse ? -second : second;
}

}  // namespace traffic
