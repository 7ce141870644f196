#pragma once
// Everything the traffic core asks of the window. The window implements it; tests use
// a recording fake. Indices are table indices; 255 / 65535 mean none.
#include <cstdint>
#include <string>

#include "traffic/core/SilenceDetector.h"
#include "traffic/core/TrafficModel.h"
#include "toolkit/DateTime.h"

namespace traffic {

// Figures of one entry point or repeater shown in its tree node.
struct NodeTotals {
  toolkit::DateTime LastTime;
  int32_t Last5Count;
  int32_t Last10Count;
  int32_t TotalCount;

  friend bool operator==(const NodeTotals&, const NodeTotals&) = default;
};

// What ShowSensor shows after the core recomputed a sensor.
struct SensorShow {
  uint16_t Sensor;
  uint8_t Repeater;
  uint8_t Entry;
  PathStats RepeaterStats;    // this sensor's receptions through Repeater
  PathStats EntryStats;       // ... and through Entry
  NodeTotals RepeaterTotals;  // valid when Repeater != 255
  NodeTotals EntryTotals;     // valid when Entry != 255
  int32_t Age;                // seconds since Stats.LastTime; -1 when toolkit::NeverTime
};

class TrafficView {
 public:
  virtual ~TrafficView() = default;
  virtual void AddLogLine(const std::string& msg) = 0;
  virtual void AddEntryNode(uint8_t entry) = 0;
  virtual void AddRepeaterNode(uint8_t repeater) = 0;
  virtual void AddSensorRow(uint16_t sensor) = 0;
  virtual void AddSensorEntryNode(uint16_t sensor, uint8_t entry) = 0;
  virtual void AddSensorRepeaterNode(uint16_t sensor, uint8_t repeater) = 0;
  virtual void ShowSensor(const SensorShow& show) = 0;
  // "Count (" + readCount + ")"
  virtual void SetCountCaption(uint32_t readCount) = 0;
  virtual void SetExpiryPeriod(int milliseconds) = 0;
  virtual void EnableByEntry() = 0;
  // Ageing pass of the expiry tick: Begin, one ShowAge per sensor with Count > 0, End.
  virtual void BeginAgeing() = 0;
  virtual void ShowAge(uint16_t sensor, int32_t age, bool runAvgChanged) = 0;
  virtual void EndAgeing() = 0;
  // A reading was stored as reception `read` of the ring and its sensor shown. Views
  // that follow single receptions (a walk test) take it; the others need not.
  virtual void ReceptionStored(int32_t read) { (void)read; }
  // A sensor went silent or was heard again (the log line is written apart). The tick
  // judges inside the ageing pass; a sensor is heard again as its reading is applied.
  virtual void ShowSilence(const SilenceChange& /*change*/) {}
};

}  // namespace traffic
