#include "SensorRows.h"

#include <cmath>
#include <cstdio>

#include "toolkit/Text.h"
#include "toolkit/DateTime.h"

const std::array<bool, SensorColumnCount> DefaultReverse = {false, false, false,
                                                            false, true,  true};

namespace {

std::string KindText(const TSensorRec& sensor) {
  return sensor.Kind < KindCount ? KindNames[sensor.Kind] : "";
}

template <typename T>
int Sign(T value) {
  return (value > 0) - (value < 0);
}

void TakeKeys(TSensorRow& row, const TSensorRec& sensor) {
  row.Mark = sensor.Mark != 0;
  row.Caption = DisplayName(sensor);
  row.Kind = KindText(sensor);
  row.Count = sensor.Stats.Count;
  row.Dups = sensor.Stats.Dups;
  row.RunAvg = sensor.Stats.RunAvg;
  row.LastTime = sensor.Stats.LastTime;
}

}  // namespace

TSensorRow NewSensorRow(const TSensorRec& sensor, uint16_t index) {
  TSensorRow row;
  row.Sensor = index;
  TakeKeys(row, sensor);
  row.Mark = false;
  row.Texts = {row.Caption, row.Kind, "0", "0", "0", ""};
  return row;
}

TSensorRow ShownSensorRow(const TSensorRec& sensor, uint16_t index, int32_t age) {
  TSensorRow row;
  row.Sensor = index;
  TakeKeys(row, sensor);
  row.Texts = {row.Caption,
               row.Kind,
               std::to_string(row.Count),
               std::to_string(row.Dups),
               RunAvgText(row.RunAvg),
               sensor.Stats.LastTime == toolkit::NeverTime ? "" : AgeText(age)};
  return row;
}

void AgeSensorRow(TSensorRow& row, const TSensorRec& sensor, int32_t age, bool runAvgChanged) {
  row.RunAvg = sensor.Stats.RunAvg;
  if (runAvgChanged) row.Texts[ColRunAvg] = RunAvgText(row.RunAvg);
  row.Texts[ColAge] = AgeText(age);
}

std::string RunAvgText(float runAvg) {
  // A float times 100 is exact in a double, so ties such as 0.125 round away from zero.
  long long hundredths = std::llround(static_cast<double>(runAvg) * 100.0);
  const char* sign = hundredths < 0 ? "-" : "";
  long long magnitude = std::llabs(hundredths);
  char text[32];
  std::snprintf(text, sizeof text, "%s%lld.%02lld", sign, magnitude / 100, magnitude % 100);
  return text;
}

// A clock set back (end of summer time) gives negative ages; they show as such.
std::string AgeText(int32_t age) { return std::to_string(age); }

std::string SensorColumnCaption(uint16_t sensorCount) {
  return "Sensor (" + std::to_string(sensorCount) + ")";
}

std::string CountColumnCaption(uint32_t readCount) {
  return "Count (" + std::to_string(readCount) + ")";
}

void TSortState::ColumnClick(int column) {
  if (column < 0 || column >= SensorColumnCount) return;
  if (column == SortColumn) {
    SortReverse = !SortReverse;
    return;
  }
  SecondColumn = SortColumn;
  SecondReverse = SortReverse;
  SortColumn = column;
  SortReverse = DefaultReverse[column];
}

int NaturalCompare(int column, const TSensorRow& a, const TSensorRow& b) {
  switch (column) {
    case ColSensor: return toolkit::CompareTextAscii(a.Caption, b.Caption);
    case ColKind: return toolkit::CompareTextAscii(a.Kind, b.Kind);
    case ColCount: return b.Count - a.Count;
    case ColDuplicates: return b.Dups - a.Dups;
    case ColRunAvg: return Sign(b.RunAvg - a.RunAvg);  // single precision, as stored
    case ColAge: return Sign(b.LastTime - a.LastTime);
    default: return 0;
  }
}

int CompareSensorRows(const TSensorRow& a, const TSensorRow& b, const TSortState& state) {
  int first = NaturalCompare(state.SortColumn, a, b);
  if (state.SortReverse) first = -first;
  if (first != 0) return first;
  int second = NaturalCompare(state.SecondColumn, a, b);
  return state.SecondReverse ? -second : second;
}
