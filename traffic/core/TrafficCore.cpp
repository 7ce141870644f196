/*
 * Applies each decoded reading to the traffic model. It finds or adds the reading's entry,
 * repeater and sensor, stores the reception in a ring of MaxReads records and links it into three
 * doubly linked chains (its entry's, its repeater's and its sensor's), which are kept as indexes
 * into that ring. The statistics cache, the node totals and the rate counter are told of every
 * append and unlink, so their kept figures keep pace with the chains. The expiry tick drops
 * receptions from the ring's tail, then ages every sensor and has the silence detector judge it,
 * while a new reading ends a silence. Every change to a sensor's receptions is followed by
 * ShowSensor.
 */
#include "traffic/core/TrafficCore.h"

#include <algorithm>
#include <cstring>

#include "toolkit/DateTime.h"
#include "toolkit/Clock.h"
#include "traffic/core/NameText.h"
#include "traffic/core/Prefetch.h"
#include "traffic/core/SensorKinds.h"
#include "traffic/core/SilenceTexts.h"

namespace traffic {

namespace {
// Which links of a reception form one chain (entry, repeater or sensor).
struct Chain {
  // Pointers to members let one append routine and one unlink routine serve all three chains of
  // the same record.
  int32_t ReadRecord::*Next;
  int32_t ReadRecord::*Prev;
};
constexpr Chain EntryChain{&ReadRecord::NextInEntry, &ReadRecord::PrevInEntry};
constexpr Chain RepeaterChain{&ReadRecord::NextInRepeater, &ReadRecord::PrevInRepeater};
constexpr Chain SensorChain{&ReadRecord::NextInSensor, &ReadRecord::PrevInSensor};

// On an empty chain (last is NoRead), x becomes both first and last. The links x holds for the
// other two chains are left untouched.
void AppendToChain(ReadRecord* reads, const Chain& c, int32_t x, int32_t& first, int32_t& last) {
  reads[x].*c.Prev = last;
  if (last != NoRead) reads[last].*c.Next = x;
  reads[x].*c.Next = NoRead;
  last = x;
  if (first == NoRead) first = x;
}

// Joins i's neighbours and moves either end that pointed at i. The links i itself holds are left
// as they were.
void UnlinkFromChain(ReadRecord* reads, const Chain& c, int32_t i, int32_t& first, int32_t& last) {
  const int32_t next = reads[i].*c.Next;
  const int32_t prev = reads[i].*c.Prev;
  if (first == i) first = next;
  if (last == i) last = prev;
  if (prev != NoRead) reads[prev].*c.Next = next;
  if (next != NoRead) reads[next].*c.Prev = prev;
}

const char* BoolText(bool b) { return b ? "True" : "False"; }

// Position of id in a sensor's slot list; an absent id takes the next free slot (its
// statistics fresh, gaps 0) and sets added. NoSlot when the list is full.
uint8_t TakeSlot(uint8_t id, uint8_t* ids, uint8_t& count, PathStats* stats, int capacity, bool& added) {
  added = false;
  const uint8_t k = IndexOfId(id, ids, count);
  if (k != NoSlot) return k;
  if (count >= capacity) return NoSlot;
  ids[count] = id;
  ResetStats(stats[count]);
  stats[count].MinGap = 0;
  added = true;
  // count++ yields the old count, which is the index just filled, and grows the list by one.
  return count++;
}

void CountSlot(PathStats& slot, toolkit::DateTime t) {
  ++slot.Count;
  slot.LastTime = t;
}
}  // namespace

TrafficCore::TrafficCore(TrafficModel& model, TrafficView& view, const toolkit::Clock& clock)
    : model_(model), view_(view), clock_(clock) {}

// ---- Applying a reading ----

void TrafficCore::ApplyReading(const Reading& reading) {
  // The filter is checked before any lookup, so a filtered-out reading changes no table.
  if (!EntryFilter.empty() && !IsStoredName(EntryFilter, reading.EntryName)) return;
  const std::optional<uint16_t> known = model_.FindSensor(reading.SerialNumber);
  // The known sensor is prefetched early, and its index is reused below, so its serial number is
  // looked up only once.
  if (known) PrefetchSensor(*known);

  uint8_t e = NoEntry;
  bool entryAdded = false;
  if (reading.Entry != NoEntry) {
    const std::optional<uint8_t> entry = FindOrAddEntry(reading.Entry, entryAdded);
    if (!entry) {
      view_.AddLogLine("Unable to add entry");
      return;
    }
    e = *entry;
  }
  if (e != NoEntry && !reading.EntryName.empty()) {
    StoreName(model_.Entries[e].Name, EntryNameWidth, reading.EntryName, NameLength);
    NoteEntryName(e, reading.EntryName);
  }

  uint8_t r = NoRepeater;
  bool repeaterAdded = false;
  if (IsRepeaterLetter(reading.Letter)) {
    const std::optional<uint8_t> repeater = FindOrAddRepeater(reading.Letter, repeaterAdded);
    if (!repeater) {
      view_.AddLogLine("Unable to add repeater");
      // Shrinking the count takes back the entry added for this reading, so a reading that fails
      // adds no entry.
      if (entryAdded) --model_.EntryCount;
      return;
    }
    r = *repeater;
  }

  bool sensorAdded = false;
  const std::optional<uint16_t> sensorIndex = known ? known : FindOrAddSensor(reading, sensorAdded);
  if (!sensorIndex) {
    view_.AddLogLine("Unable to add sensor");
    if (entryAdded) --model_.EntryCount;
    if (repeaterAdded) --model_.RepeaterCount;
    return;
  }
  const uint16_t s = *sensorIndex;
  // Each sensor added beyond BusySensorCount sets the slower tick. ClearAll sets ExpiryPeriodMs
  // again.
  if (sensorAdded && model_.SensorCount > BusySensorCount) view_.SetExpiryPeriod(BusyExpiryPeriodMs);

  SensorRecord& sensor = model_.Sensors[s];
  sensor.Mark = reading.Mark;
  std::memcpy(sensor.Payload, reading.Packet, PayloadSize);
  if (!reading.SensorName.empty()) {
    StoreName(sensor.Name, SensorNameWidth, reading.SensorName, NameLength);
  }

  // New nodes reach the view before AppendRead and ShowSensor report on them.
  if (entryAdded) view_.AddEntryNode(e);
  if (repeaterAdded) view_.AddRepeaterNode(r);
  if (sensorAdded) view_.AddSensorRow(s);
  AppendRead(e, r, s, reading.Crc);
  ShowSensor(s, r, e);
  view_.ReceptionStored(static_cast<int32_t>(model_.ReadHead));
  // ShowSensor has just stored the figures that include this reception in sensor.Stats, and Heard
  // takes its LastTime and average gap from them.
  if (const std::optional<SilenceChange> change = silence_.Heard(s, sensor.Stats)) ReportSilence(*change);
}

std::optional<uint8_t> TrafficCore::FindOrAddEntry(uint8_t id, bool& added) {
  if (const auto found = model_.FindEntry(id)) return found;
  const std::optional<uint8_t> index = model_.AddEntry(id);
  added = index.has_value();
  if (!index) return index;
  entryTotals_.Started(*index);
  // An entry index freshly added drops any name kept for that index earlier.
  entryNames_[*index].clear();
  return index;
}

std::optional<uint8_t> TrafficCore::FindOrAddRepeater(char letter, bool& added) {
  if (const auto found = model_.FindRepeater(letter)) return found;
  const std::optional<uint8_t> index = model_.AddRepeater(letter);
  added = index.has_value();
  if (index) repeaterTotals_.Started(*index);
  return index;
}

std::optional<uint16_t> TrafficCore::FindOrAddSensor(const Reading& reading, bool& added) {
  if (const auto found = model_.FindSensor(reading.SerialNumber)) return found;
  const std::optional<uint16_t> index = model_.AddSensor(reading.Kind, reading.SerialNumber);
  added = index.has_value();
  return index;
}

// By Entry is offered once two different names were seen, and stays offered.
void TrafficCore::NoteEntryName(uint8_t e, std::string_view name) {
  std::string& stored = entryNames_[e];
  if (IsStoredName(stored, name)) return;
  AssignStoredName(stored, name);
  if (byEntryOffered_) return;
  // The first name stored becomes the reference. Any later, different name, from this entry or
  // another, turns By Entry on once.
  if (firstEntryName_.empty()) {
    firstEntryName_ = stored;
  } else if (stored != firstEntryName_) {
    byEntryOffered_ = true;
    view_.EnableByEntry();
  }
}

std::vector<std::string> TrafficCore::EntryNames(std::span<const std::string> linkDescriptions) const {
  std::vector<std::string> names;
  for (uint8_t e = 0; e < model_.EntryCount; ++e) {
    if (!entryNames_[e].empty()) names.push_back(entryNames_[e]);
  }
  for (const std::string& description : linkDescriptions) {
    // Descriptions pass through the same storing as entry names, so both compare alike before
    // sorting and removing duplicates.
    AssignStoredName(names.emplace_back(), description);
  }
  std::sort(names.begin(), names.end());
  names.erase(std::unique(names.begin(), names.end()), names.end());
  return names;
}

// ---- The ring and its chains ----

void TrafficCore::PrefetchSensor(uint16_t s) const {
  const SensorRecord& rec = model_.Sensors[s];
  PrefetchForWrite(&rec);
  PrefetchForWrite(&rec.RepeaterIds);
  stats_.PrefetchState(s);
}

// What the reception at the ring's tail touches when it leaves, asked for one reading
// ahead: its sensor, the links after it and its blocks.
void TrafficCore::PrefetchLeaving(uint32_t i) const {
  const ReadRecord& x = model_.Reads[i];
  PrefetchForWrite(&model_.Sensors[x.Sensor]);
  PrefetchForWrite(&model_.Sensors[x.Sensor].RepeaterIds);
  if (x.NextInSensor != NoRead) PrefetchForWrite(&model_.Reads[x.NextInSensor]);
  stats_.PrefetchLeaving(static_cast<int32_t>(i));
}

void TrafficCore::AppendRead(uint8_t e, uint8_t r, uint16_t s, uint16_t crc) {
  // The duplicate rule is handed over on every append, so the cache sees a changed setting before
  // it counts this reception.
  stats_.UseRule(Rule());
  TrafficModel& m = model_;
  if (m.Sensors[s].LastRead != NoRead) PrefetchForWrite(&m.Reads[m.Sensors[s].LastRead]);
  stats_.PrefetchArrival(s, e, r);
  // On a non-empty ring the head holds the newest reception and moves on by one. An empty ring
  // starts again at slot 0.
  if (m.ReadCount > 0) {
    m.ReadHead = (m.ReadHead + 1) % MaxReads;
    if (m.ReadHead == m.ReadTail) {
      // Ring full: the oldest reception makes room and its sensor is shown without it.
      const ReadRecord old = m.Reads[m.ReadTail];
      UnlinkRead(static_cast<int32_t>(m.ReadTail));
      ShowSensor(old.Sensor, old.Repeater, old.Entry);
      // The tail moves past the slot that was freed, and that slot is the one the new reception
      // takes (x equals the old tail).
      m.ReadTail = (m.ReadTail + 1) % MaxReads;
    }
  } else {
    m.ReadHead = 0;
  }

  const int32_t x = static_cast<int32_t>(m.ReadHead);
  ReadRecord& rec = m.Reads[x];
  // The reception's time comes from the core's clock, not from the reading.
  rec.Time = clock_.Now();
  rec.Crc = crc;
  rec.Entry = e;
  // The links are cleared first, so a reused ring slot keeps no old neighbours in a chain the new
  // reception does not join.
  rec.NextInEntry = rec.PrevInEntry = NoRead;
  if (e != NoEntry) {
    entryTotals_.Appending(e, x);
    AppendToChain(m.Reads, EntryChain, x, m.Entries[e].FirstRead, m.Entries[e].LastRead);
  }
  rec.Repeater = r;
  rec.NextInRepeater = rec.PrevInRepeater = NoRead;
  if (r != NoRepeater) {
    repeaterTotals_.Appending(r, x);
    AppendToChain(m.Reads, RepeaterChain, x, m.Repeaters[r].FirstRead, m.Repeaters[r].LastRead);
  }
  rec.Sensor = s;
  SensorRecord& sensor = m.Sensors[s];
  AppendToChain(m.Reads, SensorChain, x, sensor.FirstRead, sensor.LastRead);

  // The per-entry and per-repeater slots count with rec.Time, the same time the chains hold.
  if (e != NoEntry) StoreEntrySlot(sensor, s, e, rec.Time);
  if (r != NoRepeater) StoreRepeaterSlot(sensor, s, r, rec.Time);
  // The statistics cache is told only after x is linked into all of its chains.
  stats_.Appended(x);

  rates_.Count(rec.Time, e, r);
  ++m.ReadCount;
  view_.SetCountCaption(m.ReadCount);
  // With the ring full, the next append drops the tail.
  if (m.ReadCount == MaxReads) PrefetchLeaving(m.ReadTail);
}

void TrafficCore::StoreEntrySlot(SensorRecord& s, uint16_t sensor, uint8_t e, toolkit::DateTime t) {
  bool added = false;
  const uint8_t k = TakeSlot(model_.Entries[e].Id, s.EntryIds, s.EntryCount, s.EntryStats, EntrySlots, added);
  // With all EntrySlots taken, the reception stays in the ring and its chains. Only its per-entry
  // slot count is skipped, and the log says so.
  if (k == NoSlot) {
    view_.AddLogLine("Sensor: " + std::to_string(s.SerialNumber) + " out of Entry space");
    return;
  }
  if (added) view_.AddSensorEntryNode(sensor, e);
  CountSlot(s.EntryStats[k], t);
  entryTotals_.SlotCounted(e);
}

void TrafficCore::StoreRepeaterSlot(SensorRecord& s, uint16_t sensor, uint8_t r, toolkit::DateTime t) {
  bool added = false;
  // The repeater ids are passed as bytes so that one TakeSlot serves both slot lists.
  const uint8_t k = TakeSlot(static_cast<uint8_t>(model_.Repeaters[r].Id), reinterpret_cast<uint8_t*>(s.RepeaterIds),
                             s.RepeaterCount, s.RepeaterStats, RepeaterSlots, added);
  if (k == NoSlot) {
    view_.AddLogLine("Sensor: " + std::to_string(s.SerialNumber) + " out of Repeat space");
    return;
  }
  if (added) view_.AddSensorRepeaterNode(sensor, r);
  CountSlot(s.RepeaterStats[k], t);
  repeaterTotals_.SlotCounted(r);
}

void TrafficCore::UnlinkRead(int32_t i) {
  TrafficModel& m = model_;
  if (m.ReadCount == 0) return;  // nothing held: the ring has no reception i
  // The cache is told while the reception's links are still intact.
  stats_.Unlinking(i);
  // UnlinkFromChain leaves reads[i]'s own fields as they were, so x stays readable through all
  // three unlinks.
  const ReadRecord& x = m.Reads[i];
  SensorRecord& s = m.Sensors[x.Sensor];
  UnlinkFromChain(m.Reads, SensorChain, i, s.FirstRead, s.LastRead);
  if (x.Repeater != NoRepeater) {
    RepeaterRecord& r = m.Repeaters[x.Repeater];
    repeaterTotals_.Unlinking(x.Repeater, i);
    UnlinkFromChain(m.Reads, RepeaterChain, i, r.FirstRead, r.LastRead);
  }
  if (x.Entry != NoEntry) {
    EntryRecord& e = m.Entries[x.Entry];
    entryTotals_.Unlinking(x.Entry, i);
    UnlinkFromChain(m.Reads, EntryChain, i, e.FirstRead, e.LastRead);
  }
  --m.ReadCount;
  view_.SetCountCaption(m.ReadCount);
}

// ---- Statistics ----

bool TrafficCore::IsDuplicate(int32_t a, int32_t b) const { return traffic::IsDuplicate(model_, Rule(), a, b); }

SensorFigures TrafficCore::Figures(uint16_t s, uint8_t r, uint8_t e) {
  if (WalkStatistics) return FiguresByWalk(model_, Rule(), s, r, e);
  return stats_.Figures(s, r, e, Rule());
}

TrafficCore::PathFigures TrafficCore::RecomputeSensor(uint16_t s, uint8_t r, uint8_t e) {
  const SensorFigures f = Figures(s, r, e);
  // Only the sensor's own figures are stored. The repeater and entry figures are returned for this
  // one display.
  model_.Sensors[s].Stats = f.Sensor;
  return PathFigures{.Repeater = f.Repeater, .Entry = f.Entry};
}

NodeTotals TrafficCore::EntryTotals(uint8_t e) { return entryTotals_.Totals(e, clock_.Now()); }

NodeTotals TrafficCore::RepeaterTotals(uint8_t r) { return repeaterTotals_.Totals(r, clock_.Now()); }

void TrafficCore::ShowSensor(uint16_t s, uint8_t r, uint8_t e) {
  SensorShow show{};
  show.Sensor = s;
  show.Repeater = r;
  show.Entry = e;
  const PathFigures paths = RecomputeSensor(s, r, e);
  show.RepeaterStats = paths.Repeater;
  show.EntryStats = paths.Entry;
  // Without a repeater or an entry, its totals are zero with NeverTime as their time.
  show.RepeaterTotals = r != NoRepeater ? RepeaterTotals(r) : NodeTotals{toolkit::NeverTime, 0, 0, 0};
  show.EntryTotals = e != NoEntry ? EntryTotals(e) : NodeTotals{toolkit::NeverTime, 0, 0, 0};
  const toolkit::DateTime last = model_.Sensors[s].Stats.LastTime;
  // An age of -1 tells the view there is no last reception time.
  show.Age = last == toolkit::NeverTime ? -1 : toolkit::SecondsDiff(last, clock_.Now());
  view_.ShowSensor(show);
}

// ---- Expiry timer ----

void TrafficCore::ExpiryTick() {
  const toolkit::DateTime now = clock_.Now();
  // Expiry runs first, so sensors are aged and judged on the receptions that remain.
  ExpireOldReads(now);
  AgeSensors(now);
}

void TrafficCore::ExpireOldReads(toolkit::DateTime now) {
  TrafficModel& m = model_;
  // Each pass takes the oldest reception. A tail that is 1801 s old goes, one that is 1800 s old
  // stays and ends the loop.
  while (m.ReadCount > 0 && toolkit::SecondsDiff(m.Reads[m.ReadTail].Time, now) > ExpiryAgeSec) {
    // When the tail equals the head, this is the last reception. Past slot MaxReads - 1 the index
    // wraps. In both cases the next tail is 0, and both are logged.
    const bool equal = m.ReadTail == m.ReadHead;
    const bool wrap = m.ReadTail == MaxReads - 1;
    uint32_t next = m.ReadTail + 1;
    if (equal || wrap) {
      next = 0;
      view_.AddLogLine(std::string("Equal: ") + BoolText(equal) + " Wrap: " + BoolText(wrap));
    }
    const ReadRecord old = m.Reads[m.ReadTail];
    UnlinkRead(static_cast<int32_t>(m.ReadTail));
    // The next tail is prefetched only while receptions remain.
    if (m.ReadCount > 0) PrefetchLeaving(next);
    ShowSensor(old.Sensor, old.Repeater, old.Entry);
    m.ReadTail = next;
    // An empty ring starts again with head and tail both at 0.
    if (m.ReadCount == 0) m.ReadHead = 0;
  }
}

// Points2Average below 1 would divide by zero or flip the sign: it acts as 1, so that
// a silent sensor's running average simply follows its age.
float TrafficCore::AgedRunAvg(const SensorStats& stats, int32_t age) const {
  // A single reception has no gap to blend, so the running average is the age itself.
  if (stats.Count == 1) return static_cast<float>(age);
  const float weight = static_cast<float>(std::max<int32_t>(Points2Average, 1));
  // Example: weight 8, average gap 60 and age 200 give (7 * 60 + 200) / 8 = 77.5.
  return ((weight - 1.0f) * stats.AverageGap + static_cast<float>(age)) / weight;
}

// One pass over the sensors ages and judges each; the silences found are reported after
// every age was shown, as two passes would.
void TrafficCore::AgeSensors(toolkit::DateTime now) {
  view_.BeginAgeing();
  silenced_.clear();
  for (uint16_t s = 0; s < model_.SensorCount; ++s) {
    SensorStats& stats = model_.Sensors[s].Stats;
    if (stats.Count > 0) {
      const int32_t age = toolkit::SecondsDiff(stats.LastTime, now);
      // The running average is blended only once the age exceeds the average gap.
      const bool changed = static_cast<float>(age) > stats.AverageGap;
      if (changed) stats.RunningAverage = AgedRunAvg(stats, age);
      view_.ShowAge(s, age, changed);
    }
    // Every sensor is judged, even one with no receptions left, since the detector keeps its own
    // last time and gap.
    if (const std::optional<SilenceChange> change = silence_.Judge(s, stats, now)) silenced_.push_back(*change);
  }
  for (const SilenceChange& change : silenced_) ReportSilence(change);
  view_.EndAgeing();
}

// Once when a sensor goes silent, once when it is heard again.
void TrafficCore::ReportSilence(const SilenceChange& change) {
  // The log line is built from the sensor record as it is now, so it carries the sensor's current
  // name.
  view_.AddLogLine(SilenceLogText(change, model_.Sensors[change.Sensor]));
  view_.ShowSilence(change);
}

void TrafficCore::ClearAll() {
  // Every cache and the silence detector are cleared along with the tables, and the tick returns
  // to the normal period.
  model_.ClearTables();
  stats_.Clear();
  entryTotals_.ForgetAll();
  repeaterTotals_.ForgetAll();
  rates_.Clear();
  silence_.Clear();
  view_.SetExpiryPeriod(ExpiryPeriodMs);
}

}  // namespace traffic
