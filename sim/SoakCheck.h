#pragma once
// Compares what the traffic core holds and shows with the independent recount. Each
// check returns "" when everything agrees, else the first difference: the sensor (or
// entry point, repeater, log row) and the field, with both values.
#include <cstdint>
#include <string>
#include <vector>

#include "StatsRecount.h"
#include "toolkit/DateTime.h"
#include "traffic/core/TrafficCore.h"
#include "traffic/core/TrafficModel.h"
#include "traffic/core/TrafficView.h"

namespace sim {

// What a log row shows of a sensor besides its figures.
struct RowFacts {
  std::string Name;  // as the model should hold it
  std::string KindName;
};

class SoakCheck {
 public:
  SoakCheck(const traffic::TrafficModel& model, traffic::TrafficCore& core, const StatsRecount& recount);

  // After a reading of sensor s: its own figures, those through the entry point and
  // repeater it came by as shown, and with totals those two records' totals.
  std::string Reading(int s, const traffic::SensorShow& show, toolkit::DateTime now, bool withTotals) const;
  // The ring's count after an expiry tick.
  std::string Held() const;
  // Everything at a log tick: the tables in order, every sensor with its slots, every
  // entry point's and repeater's totals.
  std::string Everything(toolkit::DateTime now) const;
  // A log block as the core wrote it into a new file at tick: the header and a row per
  // sensor, built here from the recount and facts (indexed like the sensors).
  std::string LogBlock(const std::string& written, toolkit::DateTime tick, const std::vector<RowFacts>& facts) const;

  // The row the log should hold for sensor s.
  std::string ExpectedRow(int s, toolkit::DateTime tick, const RowFacts& facts) const;

 private:
  std::string Tables() const;
  std::string Sensor(int s) const;
  std::string Slots(int s) const;
  std::string Totals(toolkit::DateTime now) const;

  const traffic::TrafficModel& model_;
  traffic::TrafficCore& core_;
  const StatsRecount& recount_;
};

// "mm/dd/yy hh:nn:ss" of a date-time (days since 1899-12-30).
std::string LogTimeText(toolkit::DateTime t);
// "sensor 12 (0000000010345678)".
std::string SensorLabel(int s, int64_t serial);

}  // namespace sim
