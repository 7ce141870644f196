/*
 * Turns the silence detector's changes and its list of silent sensors into what the window shows:
 * log lines, the status bar count, durations and the rows of the Silent Sensors window. Each row
 * carries its texts together with the raw values they were made from, so the window can sort by
 * value instead of by text.
 */
#include "traffic/core/SilenceTexts.h"

#include <cmath>

#include "toolkit/Text.h"
#include "traffic/core/SensorKinds.h"
#include "traffic/core/SensorRows.h"

namespace traffic {

namespace {

constexpr int32_t SecondsPerMinute = 60;
constexpr int32_t SecondsPerHour = 3600;
constexpr const char* TimePattern = "hh:nn:ss";
constexpr const char* DateTimePattern = "mm/dd/yy hh:nn:ss";

// std::lround rounds halves away from zero, so an average gap of 59.5 reads "60 s".
std::string Seconds(double seconds) { return std::to_string(std::lround(seconds)) + " s"; }

std::string NameOf(const SensorRecord& sensor) { return toolkit::FieldText(sensor.Name, NameLength); }

std::string LastHeardText(toolkit::DateTime lastHeard, toolkit::DateTime now) {
  // Two DateTimes fall on one day when their whole-number parts agree, so a reception at 23:59
  // still listed just after midnight shows its date as well.
  const bool sameDay = std::floor(lastHeard) == std::floor(now);
  return toolkit::FormatDateTime(sameDay ? TimePattern : DateTimePattern, lastHeard);
}

}  // namespace

std::string SensorLabel(const SensorRecord& sensor) {
  const std::string serial = SerialNumberText(sensor.SerialNumber);
  const std::string name = NameOf(sensor);
  // When the name reads as empty, the label is the serial number alone.
  return name.empty() ? serial : name + " (" + serial + ")";
}

std::string SilenceLogText(const SilenceChange& change, const SensorRecord& sensor) {
  if (!change.Silent) return "Heard again: " + SensorLabel(sensor) + " after " + Seconds(change.SilentSec);
  return "Silent: " + SensorLabel(sensor) + " not heard for " + Seconds(change.SilentSec) + ", average gap " +
         Seconds(change.AverageGap);
}

std::string SilentCountText(int count) { return count > 0 ? std::to_string(count) + " silent" : ""; }

// Integer division truncates at each step: 3725 s gives 1 h and a remainder of 125 s, which gives
// 2 min, so the text is "1 h 2 min" and the last 5 s are dropped.
std::string DurationText(int32_t seconds) {
  if (seconds < SecondsPerMinute) return std::to_string(seconds) + " s";
  if (seconds < SecondsPerHour)
    return std::to_string(seconds / SecondsPerMinute) + " min " + std::to_string(seconds % SecondsPerMinute) + " s";
  return std::to_string(seconds / SecondsPerHour) + " h " +
         std::to_string(seconds % SecondsPerHour / SecondsPerMinute) + " min";
}

std::vector<SilentSensorRow> SilentSensorRows(const SilenceDetector& silence, const TrafficModel& model,
                                              toolkit::DateTime now) {
  std::vector<SilentSensorRow> rows;
  // Only sensors below the model's SensorCount are listed, so each silent.Sensor indexes a sensor
  // record that is held.
  for (const OverdueSensor& silent : silence.SilentSensors(model.SensorCount, now)) {
    const SensorRecord& sensor = model.Sensors[silent.Sensor];
    rows.push_back({.Sensor = silent.Sensor,
                    .SerialText = SerialNumberText(sensor.SerialNumber),
                    .Name = NameOf(sensor),
                    .LastHeardText = LastHeardText(silent.LastHeard, now),
                    .GapText = RunAvgText(silent.AverageGap),
                    .OverdueText = DurationText(silent.OverdueSec),
                    .LastHeard = silent.LastHeard,
                    .AverageGap = silent.AverageGap,
                    .OverdueSec = silent.OverdueSec});
  }
  return rows;
}

}  // namespace traffic
