#pragma once
// Test set-up without the core: a sensor record and its chain of receptions written into
// a model by hand, so that what reads the chain is tested on exactly the chain given.
#include <cstdint>

#include "toolkit/DateTime.h"
#include "traffic/core/TrafficModel.h"

// Sensor i emptied, with no receptions; the table counts at least i + 1 sensors.
inline traffic::SensorRecord& BlankSensor(traffic::TrafficModel& m, uint16_t i) {
  traffic::SensorRecord& s = m.Sensors[i];
  s = traffic::SensorRecord{};
  s.FirstRead = s.LastRead = traffic::NoRead;
  if (m.SensorCount <= i) m.SensorCount = static_cast<uint16_t>(i + 1);
  return s;
}

// Appends a reception of sensor i at t to its chain, as its newest; entry and repeater
// chains are left unlinked.
inline void AppendToSensorChain(traffic::TrafficModel& m, uint16_t i, toolkit::DateTime t,
                                uint8_t entry = traffic::NoEntry, uint8_t repeater = traffic::NoRepeater) {
  const auto x = static_cast<int32_t>(m.ReadCount++);
  traffic::SensorRecord& s = m.Sensors[i];
  m.Reads[x] = {.Time = t,
                .NextInEntry = traffic::NoRead,
                .PrevInEntry = traffic::NoRead,
                .NextInRepeater = traffic::NoRead,
                .PrevInRepeater = traffic::NoRead,
                .NextInSensor = traffic::NoRead,
                .PrevInSensor = s.LastRead,
                .Sensor = i,
                .Crc = 0,
                .Entry = entry,
                .Repeater = repeater};
  if (s.LastRead >= 0) m.Reads[s.LastRead].NextInSensor = x;
  if (s.FirstRead < 0) s.FirstRead = x;
  s.LastRead = x;
}
