/*
 * Builds what the sensor history window shows from the model. The table walks the sensor's chain
 * backward from LastRead through PrevInSensor, while the plot walks it forward from FirstRead
 * through NextInSensor. An index outside 0..MaxReads-1 ends a walk. A repeater or entry index at
 * or past its table's count gives empty text. The stamp lets a window refill only when it changes.
 */
#include "traffic/core/HistoryRows.h"

#include "toolkit/Text.h"
#include "toolkit/DateTime.h"
#include "traffic/core/SensorKinds.h"

namespace traffic {

namespace {
const char* const HistoryTimePattern = "mm/dd hh:nn:ss";
const char* const LocatorLabel = "Locator: ";

std::string RepeaterText(const TrafficModel& model, uint8_t repeater) {
  if (repeater >= model.RepeaterCount) return {};  // 255: came without repeater
  return std::string(1, model.Repeaters[repeater].Id);
}

std::string EntryText(const TrafficModel& model, uint8_t entry) {
  if (entry >= model.EntryCount) return {};  // 255: came without entry point
  return toolkit::FieldText(model.Entries[entry].Name, NameLength);
}

// Negative indexes such as -1 mean no reception.
bool IsRead(int32_t index) { return index >= 0 && index < MaxReads; }
}  // namespace

HistoryHeader HistoryHeaderOf(const SensorRecord& sensor) {
  HistoryHeader h;
  h.Name = toolkit::FieldText(sensor.Name, SensorNameWidth);
  h.SerialNumber = SerialNumberText(sensor.SerialNumber);
  h.Kind = KindName(sensor.Kind);
  h.HasLocator = sensor.Kind == RepeaterIIKind;
  if (h.HasLocator) h.Locator = LocatorLabel + RepeaterLetter(LocatorIndex(sensor.Payload));
  return h;
}

std::vector<HistoryRow> HistoryRows(const TrafficModel& model, const SensorRecord& sensor, toolkit::DateTime now) {
  std::vector<HistoryRow> rows;
  // Starting from now makes the top row's gap the newest reception's age; each later row measures
  // up to the row above it. With now at 10:02:05 and receptions at 10:02:00 and 10:01:00, the gaps
  // are "5" and "60".
  toolkit::DateTime newer = now;
  // The step limit guards against a damaged chain looping for ever.
  for (int32_t r = sensor.LastRead, steps = 0; IsRead(r) && steps < MaxReads;
       r = model.Reads[r].PrevInSensor, ++steps) {
    const ReadRecord& read = model.Reads[r];
    rows.push_back({toolkit::FormatDateTime(HistoryTimePattern, read.Time),
                    std::to_string(toolkit::SecondsDiff(read.Time, newer)), RepeaterText(model, read.Repeater),
                    EntryText(model, read.Entry)});
    newer = read.Time;
  }
  return rows;
}

HistoryStamp HistoryStampOf(const TrafficModel& model, const SensorRecord& sensor) {
  // Without a held reception the stamp still gets a fixed newest time, so two empty stamps compare
  // equal.
  const toolkit::DateTime newest = IsRead(sensor.LastRead) ? model.Reads[sensor.LastRead].Time : toolkit::NeverTime;
  return {sensor.FirstRead, sensor.LastRead, newest};
}

std::string NewestGapText(const TrafficModel& model, const SensorRecord& sensor, toolkit::DateTime now) {
  if (!IsRead(sensor.LastRead)) return {};
  return std::to_string(toolkit::SecondsDiff(model.Reads[sensor.LastRead].Time, now));
}

std::vector<HistoryPoint> HistoryPoints(const TrafficModel& model, const SensorRecord& sensor,
                                        const DuplicatePredicate& isDuplicate) {
  std::vector<HistoryPoint> points;
  int32_t previous = -1;
  for (int32_t r = sensor.FirstRead, steps = 0; IsRead(r) && steps < MaxReads;
       r = model.Reads[r].NextInSensor, ++steps) {
    const ReadRecord& read = model.Reads[r];
    // The oldest point has no predecessor: it gets -1 and is never a duplicate. The predicate is
    // called only when it holds a target, so an empty one marks nothing.
    const bool first = previous < 0;
    points.push_back({read.Time, first ? -1 : toolkit::SecondsDiff(model.Reads[previous].Time, read.Time),
                      !first && isDuplicate && isDuplicate(previous, r)});
    previous = r;
  }
  return points;
}

}  // namespace traffic
