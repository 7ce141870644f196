/*
 * Turns each reading into model state. It finds or adds the reading's entry point, repeater and
 * sensor, writes the reception into a ring of MaxReads records and links it into up to three
 * chains (entry, repeater, sensor), then recomputes and shows that sensor. Each change to an entry
 * or repeater chain is reported to the matching NodeTotalsCache before it is made, and each raised
 * slot count after it, so the cached totals follow without a walk. The expiry timer drops old
 * receptions from the ring's tail and ages every sensor's running average, and ClearAll empties
 * the tables and makes both caches rebuild.
 */
#include "Processing.h"

#include <algorithm>
#include <cstring>

#include "toolkit/DateTime.h"
#include "toolkit/Clock.h"

namespace {
constexpr uint16_t GapCap = 65535;  // gaps are stored in 16 bits

// Working storage of one recompute: the last 8 gaps of one block.
struct TGapRing {
  // Written round-robin; only the first min(Recorded, GapRingSize) entries hold gaps.
  uint16_t Gaps[GapRingSize];
  // Gaps recorded so far, which can exceed GapRingSize; its remainder is the next slot.
  int Recorded;
};

// Which links of a reception form one chain (entry, repeater or sensor).
struct TChain {
  int32_t TReadRec::*Next;
  int32_t TReadRec::*Prev;
};
constexpr TChain EntryChain{&TReadRec::NextInEntry, &TReadRec::PrevInEntry};
constexpr TChain RepeaterChain{&TReadRec::NextInRepeater, &TReadRec::PrevInRepeater};
constexpr TChain SensorChain{&TReadRec::NextInSensor, &TReadRec::PrevInSensor};

// Links x as the newest reception after last; first is set only when the chain was empty.
void AppendToChain(TReadRec* reads, const TChain& c, int32_t x, int32_t& first, int32_t& last) {
  reads[x].*c.Prev = last;
  if (last != NoRead) reads[last].*c.Next = x;
  reads[x].*c.Next = NoRead;
  last = x;
  if (first == NoRead) first = x;
}

// Leaves i's own links as they are; the neighbours and the ends are joined around it.
void UnlinkFromChain(TReadRec* reads, const TChain& c, int32_t i, int32_t& first,
                     int32_t& last) {
  const int32_t next = reads[i].*c.Next;
  const int32_t prev = reads[i].*c.Prev;
  if (first == i) first = next;
  if (last == i) last = prev;
  if (prev != NoRead) reads[prev].*c.Next = next;
  if (next != NoRead) reads[next].*c.Prev = prev;
}

// Copies at most maxLen bytes of text into a fixed field, NUL-terminated when shorter
// than the field; no temporary string (this runs for every reading).
void StoreText(char* field, std::size_t width, const std::string& text, std::size_t maxLen) {
  const std::size_t n = std::min({text.size(), maxLen, width});
  std::memcpy(field, text.data(), n);
  if (n < width) field[n] = '\0';
}

void AddToBlock(TSensorStats& block, TGapRing& ring, toolkit::DateTime t, bool duplicate) {
  if (block.Count != 0 && !duplicate) {
    // Only the second and later non-duplicate receptions of a block make a gap, measured from the
    // block's previous reception.
    int32_t seconds = toolkit::SecondsDiff(block.LastTime, t);
    // A clock set back must not turn into a huge unsigned gap.
    seconds = std::clamp<int32_t>(seconds, 0, GapCap);
    const uint16_t gap = static_cast<uint16_t>(seconds);
    if (gap < block.MinGap) block.MinGap = gap;
    if (gap > block.MaxGap) block.MaxGap = gap;
    // Example: with 10 gaps already recorded and a ring of 8, the new gap overwrites slot 2.
    ring.Gaps[ring.Recorded % GapRingSize] = gap;
    ++ring.Recorded;
  }
  // A duplicate still moves LastTime and the count, so the next gap is measured from it.
  block.LastTime = t;
  ++block.Count;
  if (duplicate) ++block.Dups;
}

void FinishBlock(TSensorStats& block, const TGapRing& ring) {
  // The mean of the last ring's gaps only; with none recorded, MeanGap returns 0.
  block.AvgGap = MeanGap(ring.Gaps, std::min(ring.Recorded, GapRingSize));
  // Starts the running average at the mean; AgeSensors later moves it while the sensor is silent.
  block.RunAvg = block.AvgGap;
}

void ResetLinkStats(TLinkStats& stats) {
  // The shared fields are reset first; the link-only Spare bytes are cleared after.
  ResetStats(stats);
  std::memset(stats.Spare, 0, sizeof stats.Spare);
}

const char* BoolText(bool b) { return b ? "True" : "False"; }

// Position of id in a sensor's slot list; an absent id takes the next free slot (its
// statistics fresh, gaps 0) and sets added. 255 when the list is full.
uint8_t TakeSlot(uint8_t id, uint8_t* ids, uint8_t& count, TLinkStats* stats, int capacity,
                 bool& added) {
  // IndexOfId gives 255 for an id not in the list.
  added = false;
  const uint8_t k = IndexOfId(id, ids, count);
  if (k != 255) return k;
  if (count >= capacity) return 255;
  ids[count] = id;
  ResetLinkStats(stats[count]);
  // Overrides the NoGap that ResetStats put there.
  stats[count].MinGap = 0;
  added = true;
  return count++;
}

void CountSlot(TLinkStats& slot, toolkit::DateTime t) {
  ++slot.Count;
  slot.LastTime = t;
}
}  // namespace

// MinGap starts at NoGap, so that the first real gap is smaller and replaces it.
void ResetStats(TSensorStats& stats) {
  stats.LastTime = toolkit::NeverTime;
  stats.Count = 0;
  stats.Dups = 0;
  stats.AvgGap = 0.0f;
  stats.RunAvg = 0.0f;
  stats.MaxGap = 0;
  stats.MinGap = NoGap;
}

// Zero or a negative n gives 0 and so never divides by zero.
float MeanGap(const uint16_t* gaps, int n) {
  if (n < 1) return 0.0f;
  float sum = 0.0f;
  for (int i = 0; i < n; ++i) sum += gaps[i];
  return sum / static_cast<float>(n);
}

TTrafficCore::TTrafficCore(TTrafficModel& model, TTrafficView& view, const toolkit::Clock& clock)
    : model_(model), view_(view), clock_(clock) {}

// ---- Applying a reading ----

void TTrafficCore::ApplyReading(const TReading& reading) {
  // With a filter set, a reading of any other entry name changes nothing, not even the tables.
  if (!EntryFilter.empty() && EntryFilter != reading.EntryName) return;

  uint8_t e = NoEntry;
  bool entryAdded = false;
  // A reading without an entry id has no entry point; e stays NoEntry and the steps below skip it.
  if (reading.Entry != NoEntry && !FindOrAddEntry(reading.Entry, e, entryAdded)) {
    view_.AddLogLine("Unable to add entry");
    return;
  }
  // An empty name keeps the name already stored.
  if (e != NoEntry && !reading.EntryName.empty()) {
    StoreText(model_.Entries[e].Name, EntryNameWidth, reading.EntryName, NameLength);
    NoteEntryName(reading.EntryName);
  }

  uint8_t r = NoRepeater;
  bool repeaterAdded = false;
  if (IsRepeaterLetter(reading.Letter) && !FindOrAddRepeater(reading.Letter, r, repeaterAdded)) {
    view_.AddLogLine("Unable to add repeater");
    // The entry added for this reading is given back, so that a failed reading leaves no record
    // behind; the same is done below for a failed sensor.
    if (entryAdded) --model_.EntryCount;
    return;
  }

  uint16_t s = NoSensor;
  bool sensorAdded = false;
  if (!FindOrAddSensor(reading, s, sensorAdded)) {
    view_.AddLogLine("Unable to add sensor");
    if (entryAdded) --model_.EntryCount;
    if (repeaterAdded) --model_.RepeatCount;
    return;
  }
  // Past BusySensorCount sensors the expiry timer is switched to its busy period; ClearAll
  // restores the normal one.
  if (sensorAdded && model_.SensorCount > BusySensorCount) view_.SetExpiryPeriod(BusyExpiryPeriodMs);

  TSensorRec& sensor = model_.Sensors[s];
  sensor.Mark = reading.Mark;
  std::memcpy(sensor.Payload, reading.Packet, PayloadSize);
  if (!reading.SensorName.empty()) {
    StoreText(sensor.Name, SensorNameWidth, reading.SensorName, NameLength);
  }

  // Tree nodes are added only once every lookup succeeded, and before AppendRead, which may add
  // sensor slot nodes under them.
  if (entryAdded) view_.AddEntryNode(e);
  if (repeaterAdded) view_.AddRepeaterNode(r);
  if (sensorAdded) view_.AddSensorRow(s);
  AppendRead(e, r, s, reading.Crc);
  // Recomputed after the append, so the shown figures include this reception.
  ShowSensor(s, r, e);
}

bool TTrafficCore::FindOrAddEntry(uint8_t id, uint8_t& index, bool& added) {
  if (model_.FindEntry(id, index)) return true;
  added = model_.AddEntry(id, index);
  // A new record is reported as empty, so its cache node starts known instead of waiting for a
  // walk.
  if (added) entryTotals_.Started(index);
  return added;
}

bool TTrafficCore::FindOrAddRepeater(char letter, uint8_t& index, bool& added) {
  if (model_.FindRepeater(letter, index)) return true;
  added = model_.AddRepeater(letter, index);
  if (added) repeaterTotals_.Started(index);
  return added;
}

bool TTrafficCore::FindOrAddSensor(const TReading& reading, uint16_t& index, bool& added) {
  if (model_.FindSensor(reading.SerNo, index)) return true;
  added = model_.AddSensor(reading.Kind, reading.SerNo, index);
  return added;
}

void TTrafficCore::NoteEntryName(const std::string& name) {
  // entryNames_ stays sorted without duplicates: a name is inserted only where lower_bound finds
  // it absent.
  const auto pos = std::lower_bound(entryNames_.begin(), entryNames_.end(), name);
  if (pos == entryNames_.end() || *pos != name) entryNames_.insert(pos, name);
  // Filtering by entry is offered only once two different names were seen.
  if (entryNames_.size() >= 2) view_.EnableByEntry();
}

// ---- The ring and its chains ----

void TTrafficCore::AppendRead(uint8_t e, uint8_t r, uint16_t s, uint16_t crc) {
  TTrafficModel& m = model_;
  // With an empty ring the head restarts at 0; otherwise it steps forward and wraps at MaxReads.
  if (m.ReadCount > 0) {
    m.ReadHead = (m.ReadHead + 1) % MaxReads;
    // The head has caught up with the tail: the tail's record is reused for the new reception, so
    // it is unlinked from all its chains first.
    if (m.ReadHead == m.ReadTail) {
      // Ring full: the oldest reception makes room and its sensor is shown without it.
      const TReadRec old = m.Reads[m.ReadTail];
      UnlinkRead(static_cast<int32_t>(m.ReadTail));
      ShowSensor(old.Sensor, old.Repeater, old.Entry);
      m.ReadTail = (m.ReadTail + 1) % MaxReads;
    }
  } else {
    m.ReadHead = 0;
  }

  const int32_t x = static_cast<int32_t>(m.ReadHead);
  TReadRec& rec = m.Reads[x];
  // Time is set before the cache is told, because Appending reads the new reception's time.
  rec.Time = clock_.Now();
  rec.Crc = crc;
  rec.Entry = e;
  rec.NextInEntry = rec.PrevInEntry = NoRead;
  if (e != NoEntry) {
    // The cache is told before the chain changes, while the ends it compares are still the old
    // ones.
    entryTotals_.Appending(e, x);
    AppendToChain(m.Reads, EntryChain, x, m.Entries[e].FirstRead, m.Entries[e].LastRead);
  }
  rec.Repeater = r;
  rec.NextInRepeater = rec.PrevInRepeater = NoRead;
  if (r != NoRepeater) {
    repeaterTotals_.Appending(r, x);
    AppendToChain(m.Reads, RepeaterChain, x, m.Repeats[r].FirstRead, m.Repeats[r].LastRead);
  }
  rec.Sensor = s;
  TSensorRec& sensor = m.Sensors[s];
  // Every reception has a sensor, so the sensor chain is joined unconditionally.
  AppendToChain(m.Reads, SensorChain, x, sensor.FirstRead, sensor.LastRead);

  // The slot counts rise after the chains are linked, and each raise is reported to the cache as
  // it happens.
  if (e != NoEntry) StoreEntrySlot(sensor, s, e, rec.Time);
  if (r != NoRepeater) StoreRepeaterSlot(sensor, s, r, rec.Time);

  ++m.ReadCount;
  view_.SetCountCaption(m.ReadCount);
}

void TTrafficCore::StoreEntrySlot(TSensorRec& s, uint16_t sensor, uint8_t e, toolkit::DateTime t) {
  bool added = false;
  const uint8_t k = TakeSlot(model_.Entries[e].Id, s.EntryIds, s.EntryCnt, s.EntryStats, EntrySlots, added);
  // A sensor whose slot list is full still keeps the reception in its chains; only the per-entry
  // count is lost, and a log line says so.
  if (k == 255) {
    view_.AddLogLine("Sensor: " + std::to_string(s.SerNo) + " out of Entry space");
    return;
  }
  // A slot taken just now gets its own tree node under the sensor.
  if (added) view_.AddSensorEntryNode(sensor, e);
  CountSlot(s.EntryStats[k], t);
  entryTotals_.SlotCounted(e);
}

void TTrafficCore::StoreRepeaterSlot(TSensorRec& s, uint16_t sensor, uint8_t r, toolkit::DateTime t) {
  bool added = false;
  // Repeater ids are characters and are kept in the slot list as bytes.
  const uint8_t k = TakeSlot(static_cast<uint8_t>(model_.Repeats[r].Id), reinterpret_cast<uint8_t*>(s.RepIds),
                             s.RepCnt, s.RepStats, RepeaterSlots, added);
  if (k == 255) {
    view_.AddLogLine("Sensor: " + std::to_string(s.SerNo) + " out of Repeat space");
    return;
  }
  if (added) view_.AddSensorRepeaterNode(sensor, r);
  CountSlot(s.RepStats[k], t);
  repeaterTotals_.SlotCounted(r);
}

void TTrafficCore::UnlinkRead(int32_t i) {
  TTrafficModel& m = model_;
  // Nothing is unlinked and ReadCount never goes below 0.
  if (m.ReadCount == 0) return;  // nothing held: the ring has no reception i
  const TReadRec& x = m.Reads[i];
  TSensorRec& s = m.Sensors[x.Sensor];
  UnlinkFromChain(m.Reads, SensorChain, i, s.FirstRead, s.LastRead);
  if (x.Repeater != NoRepeater) {
    TRepeatRec& r = m.Repeats[x.Repeater];
    // As in AppendRead, each cache hears of the unlinking before the chain ends move.
    repeaterTotals_.Unlinking(x.Repeater, i);
    UnlinkFromChain(m.Reads, RepeaterChain, i, r.FirstRead, r.LastRead);
  }
  if (x.Entry != NoEntry) {
    TEntryRec& e = m.Entries[x.Entry];
    entryTotals_.Unlinking(x.Entry, i);
    UnlinkFromChain(m.Reads, EntryChain, i, e.FirstRead, e.LastRead);
  }
  --m.ReadCount;
  view_.SetCountCaption(m.ReadCount);
}

// ---- Statistics ----

bool TTrafficCore::IsDuplicate(int32_t a, int32_t b) const {
  if (a == NoRead || b == NoRead) return false;
  const TReadRec& ra = model_.Reads[a];
  const TReadRec& rb = model_.Reads[b];
  if (DuplicateCRCCheck && ra.Crc != rb.Crc) return false;
  return toolkit::SecondsDiff(ra.Time, rb.Time) <= DuplicateTimeSec;
}

void TTrafficCore::RecomputeSensor(uint16_t s, uint8_t r, uint8_t e, TLinkStats& repStats,
                                   TLinkStats& entryStats) {
  // Called after every change to a sensor's chain, so all figures are built again from its held
  // receptions, oldest first.
  const TReadRec* reads = model_.Reads;
  TSensorRec& sensor = model_.Sensors[s];
  ResetStats(sensor.Stats);
  ResetLinkStats(entryStats);
  ResetLinkStats(repStats);
  TGapRing sensorGaps{}, repGaps{}, entryGaps{};

  for (int32_t i = sensor.FirstRead; i != NoRead; i = reads[i].NextInSensor) {
    const TReadRec& x = reads[i];
    // A reception is a duplicate of the one before it in the same chain; the sensor's first held
    // reception has none.
    AddToBlock(sensor.Stats, sensorGaps, x.Time, IsDuplicate(x.PrevInSensor, i));
    // Only the given repeater and entry point get per-link figures; receptions that came another
    // way count for the sensor alone.
    if (r != NoRepeater && x.Repeater == r) {
      // The duplicate test uses the reception before this one in the repeater's chain, which may
      // belong to another sensor; the entry figures below are built the same way.
      AddToBlock(repStats, repGaps, x.Time, IsDuplicate(x.PrevInRepeater, i));
    }
    if (e != NoEntry && x.Entry == e) {
      AddToBlock(entryStats, entryGaps, x.Time, IsDuplicate(x.PrevInEntry, i));
    }
  }
  FinishBlock(sensor.Stats, sensorGaps);
  FinishBlock(repStats, repGaps);
  FinishBlock(entryStats, entryGaps);
}

// Totals are taken at the clock's current time, so that the 5 and 10 minute windows move even
// without new receptions.
TNodeTotals TTrafficCore::EntryTotals(uint8_t e) { return entryTotals_.Totals(e, clock_.Now()); }

TNodeTotals TTrafficCore::RepeaterTotals(uint8_t r) {
  return repeaterTotals_.Totals(r, clock_.Now());
}

void TTrafficCore::ShowSensor(uint16_t s, uint8_t r, uint8_t e) {
  TSensorShow show{};
  show.Sensor = s;
  show.Repeater = r;
  show.Entry = e;
  RecomputeSensor(s, r, e, show.RepeaterStats, show.EntryStats);
  // Missing links get empty totals with NeverTime.
  show.RepeaterTotals = r != NoRepeater ? RepeaterTotals(r) : TNodeTotals{toolkit::NeverTime, 0, 0, 0};
  show.EntryTotals = e != NoEntry ? EntryTotals(e) : TNodeTotals{toolkit::NeverTime, 0, 0, 0};
  const toolkit::DateTime last = model_.Sensors[s].Stats.LastTime;
  // Age is -1 when the sensor holds no reception.
  show.Age = last == toolkit::NeverTime ? -1 : toolkit::SecondsDiff(last, clock_.Now());
  view_.ShowSensor(show);
}

// ---- Expiry timer ----

void TTrafficCore::ExpiryTick() {
  const toolkit::DateTime now = clock_.Now();
  // Expiry runs first, so that the ages below see the sensors' figures after their old receptions
  // are dropped.
  ExpireOldReads(now);
  AgeSensors(now);
}

void TTrafficCore::ExpireOldReads(toolkit::DateTime now) {
  TTrafficModel& m = model_;
  // Oldest first: the loop stops at the first reception at most ExpiryAgeSec old, or when the ring
  // is empty.
  while (m.ReadCount > 0 && toolkit::SecondsDiff(m.Reads[m.ReadTail].Time, now) > ExpiryAgeSec) {
    // When the tail is at the head this is the last reception held, so next restarts at 0; at the
    // array's end it wraps to 0.
    const bool equal = m.ReadTail == m.ReadHead;
    const bool wrap = m.ReadTail == MaxReads - 1;
    uint32_t next = m.ReadTail + 1;
    if (equal || wrap) {
      next = 0;
      view_.AddLogLine(std::string("Equal: ") + BoolText(equal) + " Wrap: " + BoolText(wrap));
    }
    // Copied before unlinking for the same reason as in AppendRead.
    const TReadRec old = m.Reads[m.ReadTail];
    UnlinkRead(static_cast<int32_t>(m.ReadTail));
    ShowSensor(old.Sensor, old.Repeater, old.Entry);
    m.ReadTail = next;
    // An emptied ring restarts at record 0, as AppendRead expects when ReadCount is 0.
    if (m.ReadCount == 0) m.ReadHead = 0;
  }
}

// Points2Average below 1 would divide by zero or flip the sign: it acts as 1, so that
// a silent sensor's running average simply follows its age.
float TTrafficCore::AgedRunAvg(const TSensorStats& stats, int32_t age) const {
  // With one reception there is no average to blend with, so the age itself is used.
  if (stats.Count == 1) return static_cast<float>(age);
  const float weight = static_cast<float>(std::max<int32_t>(Points2Average, 1));
  // Example: weight 4, AvgGap 10 and age 30 give (3 × 10 + 30) / 4 = 15.
  return ((weight - 1.0f) * stats.AvgGap + static_cast<float>(age)) / weight;
}

void TTrafficCore::AgeSensors(toolkit::DateTime now) {
  // Each sensor's age display is updated between BeginAgeing and EndAgeing.
  view_.BeginAgeing();
  for (uint16_t s = 0; s < model_.SensorCount; ++s) {
    TSensorStats& stats = model_.Sensors[s].Stats;
    // Sensors holding no reception have no LastTime to age from.
    if (stats.Count <= 0) continue;
    const int32_t age = toolkit::SecondsDiff(stats.LastTime, now);
    // Only a silence longer than the mean gap moves the running average; the view is told which
    // rows changed.
    const bool changed = static_cast<float>(age) > stats.AvgGap;
    if (changed) stats.RunAvg = AgedRunAvg(stats, age);
    view_.ShowAge(s, age, changed);
  }
  view_.EndAgeing();
}

void TTrafficCore::ClearAll() {
  model_.ClearTables();
  // Clearing the tables is a change the caches did not follow, so every record is rebuilt when
  // next asked.
  entryTotals_.ForgetAll();
  repeaterTotals_.ForgetAll();
  // Back to the normal period, since no sensors remain.
  view_.SetExpiryPeriod(ExpiryPeriodMs);
}
