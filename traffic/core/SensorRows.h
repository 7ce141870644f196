#pragma once
// The sensor list's rows without the widgets: the texts a row shows, the values it is
// sorted by, and the two-key comparison with its column-click rules.
#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "traffic/core/TrafficModel.h"
#include "toolkit/DateTime.h"

namespace traffic {

constexpr int SensorColumnCount = 6;
// The list's columns, left to right.
enum class SensorColumn { Sensor, Kind, Count, Duplicates, RunningAverage, Age };
constexpr int ColumnIndex(SensorColumn column) { return static_cast<int>(column); }
// The column at a header position; nullopt outside the list.
std::optional<SensorColumn> ColumnAt(int index);

// What one row compares and shows; the list keeps a displayed copy per row.
struct SensorRow {
  uint16_t Sensor = NoSensor;
  bool Mark = false;
  std::string Caption;     // DisplayName
  std::string SerialText;  // SerialNumberText, also for a named sensor
  std::string Kind;        // KindName(Kind)
  int32_t Count = 0;
  int32_t Duplicates = 0;
  float RunningAverage = 0;
  toolkit::DateTime LastTime = toolkit::NeverTime;
  std::array<std::string, SensorColumnCount> Texts;  // the cells as shown
};

// A freshly added row: counts "0", Run Avg "0", Age empty.
SensorRow NewSensorRow(const SensorRecord& sensor, uint16_t index);
// The row after a refresh; age is -1 when the sensor holds no reading.
SensorRow ShownSensorRow(const SensorRecord& sensor, uint16_t index, int32_t age);
// The ageing pass rewrites Run Avg (when it changed) and Age in place.
void AgeSensorRow(SensorRow& row, const SensorRecord& sensor, int32_t age, bool runAvgChanged);

// "0.00": two decimals, halves rounded away from zero.
std::string RunAvgText(float runAvg);
std::string AgeText(int32_t age);                       // any age, negative ones too
std::string SensorColumnCaption(uint16_t sensorCount);  // "Sensor (n)"
std::string CountColumnCaption(uint32_t readCount);     // "Count (n)"
// "Count (n of m)": the held readings of the rows in view, of all held readings.
std::string CountColumnCaption(uint32_t inView, uint32_t readCount);

// Sort column and tie-breaker, each with its reversal.
struct SortState {
  SensorColumn SortColumn = SensorColumn::Sensor;
  bool SortReverse = false;
  SensorColumn SecondColumn = SensorColumn::RunningAverage;
  bool SecondReverse = true;
  // Sensor captions with numbers by value ("Sensor 2" before "Sensor 10"); off: the
  // list's text order.
  bool NumbersByValue = false;

  // The first click on a column gives its natural order, reversed where DefaultReverse
  // says; a click on the sort column reverses it; the old sort column breaks ties.
  void ColumnClick(SensorColumn column);
};

extern const std::array<bool, SensorColumnCount> DefaultReverse;

// Natural order of one column: negative when a goes before b. With numbersByValue the
// Sensor column puts the sensors without a name first, by serial number, then the
// named ones by name with their numbers by value.
int NaturalCompare(SensorColumn column, const SensorRow& a, const SensorRow& b, bool numbersByValue = false);
// The list's comparison: the sort column, then the tie-breaker (no third key).
int CompareSensorRows(const SensorRow& a, const SensorRow& b, const SortState& state);

}  // namespace traffic
