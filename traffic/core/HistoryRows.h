#pragma once
// What the sensor history shows: the header of one sensor and its held receptions,
// newest first, each with the gap to the next newer one.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "traffic/core/TrafficModel.h"
#include "toolkit/DateTime.h"

namespace traffic {

constexpr uint8_t RepeaterIIKind = 23;  // the only kind that reports a locator

struct HistoryHeader {
  std::string Name;  // empty when unnamed
  std::string SerialNumber;
  std::string Kind;
  bool HasLocator;      // only kind 23
  std::string Locator;  // "Locator: " + letter
};

struct HistoryRow {
  std::string At;        // "mm/dd hh:nn:ss"
  std::string Gap;       // whole seconds to the next newer reception (or to now)
  std::string Repeater;  // letter, empty without repeater
  std::string Entry;     // entry point's name, empty without entry point
};

// One reception of the plot, oldest first.
struct HistoryPoint {
  toolkit::DateTime Time;
  int32_t GapBefore;  // whole seconds since the previous held reception; -1 for the first
  bool Duplicate;
};

// What changes when a reception of the sensor arrives or expires: a window that follows
// the sensor fills itself again only when this differs.
struct HistoryStamp {
  int32_t FirstRead;
  int32_t LastRead;
  toolkit::DateTime Newest;  // a reused ring slot is told apart by its time
  bool operator==(const HistoryStamp&) const = default;
};

// Older and newer reception index -> whether the newer one is a duplicate.
using DuplicatePredicate = std::function<bool(int32_t older, int32_t newer)>;

HistoryHeader HistoryHeaderOf(const SensorRecord& sensor);
std::vector<HistoryRow> HistoryRows(const TrafficModel& model, const SensorRecord& sensor, toolkit::DateTime now);
HistoryStamp HistoryStampOf(const TrafficModel& model, const SensorRecord& sensor);
// The top row's gap, the newest reception's age at now; "" without a held reception.
std::string NewestGapText(const TrafficModel& model, const SensorRecord& sensor, toolkit::DateTime now);
// An empty predicate marks nothing.
std::vector<HistoryPoint> HistoryPoints(const TrafficModel& model, const SensorRecord& sensor,
                                        const DuplicatePredicate& isDuplicate);

}  // namespace traffic
