#pragma once
// What the silence alarm says: the log lines, the status bar count and the rows of the
// Silent Sensors window.
#include <cstdint>
#include <string>
#include <vector>

#include "toolkit/DateTime.h"
#include "traffic/core/SilenceDetector.h"
#include "traffic/core/TrafficModel.h"

namespace traffic {

// "Tank 1 (0000000010345678)", or the serial number alone for a sensor without a name.
std::string SensorLabel(const SensorRecord& sensor);
// "Silent: Tank 1 (0000000010345678) not heard for 181 s, average gap 60 s" or
// "Heard again: Tank 1 (0000000010345678) after 400 s".
std::string SilenceLogText(const SilenceChange& change, const SensorRecord& sensor);
// "3 silent"; "" for none.
std::string SilentCountText(int count);
// "45 s", "12 min 5 s", "2 h 3 min": a length of time as a person reads it.
std::string DurationText(int32_t seconds);

// One row of the Silent Sensors window: the texts and the values they sort by.
struct SilentSensorRow {
  uint16_t Sensor = NoSensor;
  std::string SerialText;
  std::string Name;
  std::string LastHeardText;  // "hh:nn:ss", with "mm/dd/yy " before it on another day
  std::string GapText;        // "0.00"
  std::string OverdueText;    // DurationText
  toolkit::DateTime LastHeard = toolkit::NeverTime;
  float AverageGap = 0;
  int32_t OverdueSec = 0;
};

// The silent sensors at now, in table order.
std::vector<SilentSensorRow> SilentSensorRows(const SilenceDetector& silence, const TrafficModel& model,
                                              toolkit::DateTime now);

}  // namespace traffic
