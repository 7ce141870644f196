/*
 * Recomputes sensor, entry-point and repeater statistics from a held record of receptions. Apply
 * finds or adds the nodes and the sensor of a heard reading, and undoes any node it added when a
 * later table is full. Store appends the reading to a bounded ring, while each sensor, entry point
 * and repeater keeps a deque of the sequence numbers it holds. Figures are rebuilt from those
 * deques on demand through Block, and a sensor's own block is cached until Changed marks it stale.
 * ExpiryTick drops old receptions and ages running averages, and Totals combines lifetime slot
 * counts with 5- and 10-minute window counts.
 */
#include "StatsRecount.h"

#include <algorithm>
#include <cmath>

using toolkit::DateTime;
using traffic::NodeTotals;
using traffic::SensorStats;

namespace {
// The average gap uses only the latest eight gaps.
constexpr int GapsAveraged = 8;
constexpr int32_t GapLimit = 65535;    // a longer gap counts as this
constexpr int32_t Unmeasured = 65535;  // MinGap before a gap exists
// Returned by Seconds for NaN, and for spans whose size reaches this many seconds.
constexpr int32_t SecondsLimit = 2147483647;
constexpr int64_t Last5Ms = 300 * 1000;  // limits of the entry/repeater counts, inclusive
constexpr int64_t Last10Ms = 600 * 1000;

// Age of a reception at now in milliseconds: clock readings are whole milliseconds apart,
// so a reception exactly 300 s old is 300 000 ms old, not a day fraction's rounding off it.
int64_t AgeMs(DateTime t, DateTime now) { return std::llround((now - t) * 86400000.0); }

// MinGap starts at Unmeasured so that the first real gap always lowers it. The other figures start
// at zero.
SensorStats EmptyBlock() {
  SensorStats b{};
  b.LastTime = toolkit::NeverTime;
  b.MinGap = Unmeasured;
  return b;
}

// A block's figures while receptions are added to it, oldest first.
struct Block {
  SensorStats Stats = EmptyBlock();
  uint16_t Gaps[GapsAveraged] = {};
  int GapsRecorded = 0;

  // The first reception and every duplicate add no gap, but a duplicate still moves LastTime. For
  // receptions at 0, 5, 8 (duplicate) and 12 s, the gaps are 5 and 4, and the count is 4 with 1
  // duplicate.
  void Add(DateTime t, bool duplicate) {
    if (Stats.Count != 0 && !duplicate) {
      // A clock set back gives a gap of 0, not a negative one wrapped into 16 bits.
      const int32_t g = std::clamp(StatsRecount::Seconds(Stats.LastTime, t), 0, GapLimit);
      // Gaps are clamped to 65535, so the casts to 16 bits never wrap.
      if (g < Stats.MinGap) Stats.MinGap = static_cast<uint16_t>(g);
      if (g > Stats.MaxGap) Stats.MaxGap = static_cast<uint16_t>(g);
      // The index wraps, so after eight gaps each new gap overwrites the oldest one kept.
      Gaps[GapsRecorded % GapsAveraged] = static_cast<uint16_t>(g);
      ++GapsRecorded;
    }
    Stats.LastTime = t;
    ++Stats.Count;
    if (duplicate) ++Stats.Duplicates;
  }

  // With no gaps the average is 0. With gaps 5 and 4 it is 4.5. RunningAverage starts equal to the
  // average, and Sensor may replace it with the aged value later.
  SensorStats Done() {
    const int n = std::min(GapsRecorded, GapsAveraged);
    int32_t sum = 0;
    for (int k = 0; k < n; ++k) sum += Gaps[k];
    Stats.AverageGap = n < 1 ? 0.0f : static_cast<float>(sum) / static_cast<float>(n);
    Stats.RunningAverage = Stats.AverageGap;
    return Stats;
  }
};
}  // namespace

StatsRecount::StatsRecount(RecountRules rules) : rules_(rules) {}

// DateTime differences are in days. The result is rounded by adding 0.5 s and truncating toward
// zero: 1.5 s gives 2, and -2.7 s gives -2.
int32_t StatsRecount::Seconds(DateTime a, DateTime b) {
  const double d = b - a;
  // Large negative spans also give the positive SecondsLimit.
  if (std::isnan(d) || std::fabs(d) >= SecondsLimit / 86400.0) return SecondsLimit;
  const long double seconds = static_cast<long double>(d) / (1.0L / 86400.0L) + 0.5L;
  return static_cast<int32_t>(std::trunc(seconds));
}

int StatsRecount::FindSensor(int64_t serial) const {
  const auto found = sensorIndex_.find(serial);
  return found == sensorIndex_.end() ? -1 : found->second;
}

// A linear scan, comparing each stored Id with id cast to char.
int StatsRecount::FindEntry(uint8_t id) const {
  for (int e = 0; e < EntryCount(); ++e)
    if (entries_[e].Id == static_cast<char>(id)) return e;
  return -1;
}

int StatsRecount::FindRepeater(char letter) const {
  for (int r = 0; r < RepeaterCount(); ++r)
    if (repeaters_[r].Id == letter) return r;
  return -1;
}

// Returns false and leaves every table as it was when the entry, repeater or sensor table is full.
// Nodes added earlier in the same call are popped again.
bool StatsRecount::Apply(const Heard& heard, DateTime now) {
  int e = None, r = None;
  bool addedEntry = false, addedRepeater = false;
  if (heard.Entry != None) {
    e = FindEntry(heard.Entry);
    if (e < 0) {
      if (EntryCount() == EntryLimit) return false;
      entries_.push_back({static_cast<char>(heard.Entry), {}});
      e = EntryCount() - 1;
      addedEntry = true;
    }
  }
  if (heard.Repeater != '\0') {
    r = FindRepeater(heard.Repeater);
    if (r < 0) {
      if (RepeaterCount() == RepeaterLimit) {
        // Pops the entry just added, so a rejected reading leaves no new node behind.
        if (addedEntry) entries_.pop_back();
        return false;
      }
      repeaters_.push_back({heard.Repeater, {}});
      r = RepeaterCount() - 1;
      addedRepeater = true;
    }
  }
  int s = FindSensor(heard.SerialNumber);
  if (s < 0) {
    if (SensorCount() == SensorLimit) {
      if (addedEntry) entries_.pop_back();
      if (addedRepeater) repeaters_.pop_back();
      return false;
    }
    sensors_.push_back({heard.SerialNumber, {}, {}, {}, false, 0, false, {}});
    s = SensorCount() - 1;
    sensorIndex_[heard.SerialNumber] = s;
  }
  // e and r can still be None, which stores a reception that passed through no entry point or no
  // repeater.
  Store(static_cast<uint16_t>(s), static_cast<uint8_t>(e), static_cast<uint8_t>(r), heard.Crc, now);
  return true;
}

// The ring keeps the newest RingSize receptions: the oldest makes room for the next.
void StatsRecount::Store(uint16_t s, uint8_t e, uint8_t r, uint16_t crc, DateTime now) {
  // Dropping before pushing keeps the ring at RingSize at most.
  if (ring_.size() == RingSize) DropOldest();
  // Sequence numbers only grow, so each Held deque stays sorted, and the lower_bound in Before
  // depends on that.
  const uint64_t seq = nextSeq_++;
  ring_.push_back({seq, now, crc, s, e, r});
  SensorState& sensor = sensors_[s];
  sensor.Held.push_back(seq);
  Changed(sensor);
  if (e != None) {
    entries_[e].Held.push_back(seq);
    // Slot counts are lifetime counts keyed by the node's Id. DropOldest and ExpiryTick never
    // lower them.
    CountInSlot(sensor.EntrySlots, entries_[e].Id, EntrySlotLimit, now, entrySlotsMissed_);
  }
  if (r != None) {
    repeaters_[r].Held.push_back(seq);
    CountInSlot(sensor.RepeaterSlots, repeaters_[r].Id, RepeaterSlotLimit, now, repeaterSlotsMissed_);
  }
  ++stored_;
}

// A sensor keeps at most limit slots. A reading through a node that would need one more slot only
// raises missed.
void StatsRecount::CountInSlot(std::vector<Slot>& slots, char id, int limit, DateTime now, uint64_t& missed) {
  auto slot = std::find_if(slots.begin(), slots.end(), [&](const Slot& x) { return x.Id == id; });
  if (slot == slots.end()) {
    if (static_cast<int>(slots.size()) == limit) {
      ++missed;
      return;
    }
    slots.push_back({id, 0, toolkit::NeverTime});
    slot = slots.end() - 1;
  }
  ++slot->Count;
  slot->LastTime = now;
}

// The oldest held reception is the front of every deque it is in.
void StatsRecount::DropOldest() {
  // Copied before pop_front, which would otherwise leave the reference dangling.
  const Reception x = ring_.front();
  ring_.pop_front();
  sensors_[x.Sensor].Held.pop_front();
  // Losing a reception changes the sensor's figures, so its cache is marked stale.
  Changed(sensors_[x.Sensor]);
  if (x.Entry != None) entries_[x.Entry].Held.pop_front();
  if (x.Repeater != None) repeaters_[x.Repeater].Held.pop_front();
}

// The core recomputes a sensor whenever it gains or loses a reception, and that sets its
// running average back to the average gap.
void StatsRecount::Changed(SensorState& sensor) {
  // Until the next ExpiryTick ages it, Sensor reports the fresh average as the running average.
  sensor.RunAvgAged = false;
  sensor.FiguresValid = false;
}

// Drops from the front while the oldest reception is strictly older than ExpirySec. It then ages
// the running average of each sensor whose last reception is older than its average gap.
void StatsRecount::ExpiryTick(DateTime now) {
  while (!ring_.empty() && Seconds(ring_.front().Time, now) > ExpirySec) DropOldest();
  for (int s = 0; s < SensorCount(); ++s) {
    const SensorStats& fresh = OwnFigures(s);
    if (fresh.Count <= 0) continue;
    const int32_t age = Seconds(fresh.LastTime, now);
    // An age not past the average gap leaves the running average as computed.
    if (static_cast<float>(age) <= fresh.AverageGap) continue;
    sensors_[s].RunAvg = AgedRunAvg(fresh, age);
    sensors_[s].RunAvgAged = true;
  }
}

// With Points2Average 4, an average gap of 10 and an age of 30, this gives (3 * 10 + 30) / 4 = 15.
// A lone reception gives its age.
float StatsRecount::AgedRunAvg(const SensorStats& fresh, int32_t age) const {
  if (fresh.Count == 1) return static_cast<float>(age);
  const float points = static_cast<float>(rules_.Points2Average);
  return ((points - 1.0f) * fresh.AverageGap + static_cast<float>(age)) / points;
}

// nextSeq_, stored_ and the missed counters keep their values.
void StatsRecount::Clear() {
  ring_.clear();
  sensors_.clear();
  sensorIndex_.clear();
  entries_.clear();
  repeaters_.clear();
}

bool StatsRecount::IsDuplicate(const Reception& before, const Reception& x) const {
  if (rules_.DuplicateCrcCheck && before.Crc != x.Crc) return false;
  return Seconds(before.Time, x.Time) <= rules_.DuplicateTimeSec;
}

// Finds the reception held just before x in the given stream, or nullptr when x is the oldest held
// there. For the entry and repeater streams, x must pass through that node.
const StatsRecount::Reception* StatsRecount::Before(const Reception& x, Stream stream) const {
  const std::deque<uint64_t>* held = nullptr;
  switch (stream) {
    case Stream::Sensor: held = &sensors_[x.Sensor].Held; break;
    case Stream::Entry: held = &entries_[x.Entry].Held; break;
    case Stream::Repeater: held = &repeaters_[x.Repeater].Held; break;
  }
  const auto at = std::lower_bound(held->begin(), held->end(), x.Seq);
  if (at == held->begin()) return nullptr;
  return &At(*(at - 1));
}

// Walks the sensor's held receptions oldest first. In the sensor stream a duplicate is judged
// against the sensor's previous held reception. Through a node it is judged against the node's
// previous held reception, which can belong to another sensor.
SensorStats StatsRecount::Figures(int s, Stream stream, uint8_t through) const {
  Block block;
  const Reception* previous = nullptr;  // in the sensor's own stream
  for (uint64_t seq : sensors_[s].Held) {
    const Reception& x = At(seq);
    const Reception* before = previous;
    previous = &x;
    if (stream == Stream::Entry && x.Entry != through) continue;
    if (stream == Stream::Repeater && x.Repeater != through) continue;
    if (stream != Stream::Sensor) before = Before(x, stream);
    block.Add(x.Time, before != nullptr && IsDuplicate(*before, x));
  }
  return block.Done();
}

// Cached in the sensor's state and rebuilt only after Changed has cleared FiguresValid.
const SensorStats& StatsRecount::OwnFigures(int s) const {
  SensorState& sensor = sensors_[s];
  if (!sensor.FiguresValid) {
    sensor.Figures = Figures(s, Stream::Sensor, 0);
    sensor.FiguresValid = true;
  }
  return sensor.Figures;
}

SensorStats StatsRecount::Sensor(int s) const {
  SensorStats stats = OwnFigures(s);
  if (sensors_[s].RunAvgAged) stats.RunningAverage = sensors_[s].RunAvg;
  return stats;
}

traffic::PathStats StatsRecount::ThroughEntry(int s, int e) const {
  // No node gives an empty block rather than a scan.
  if (e == None) return EmptyBlock();
  return Figures(s, Stream::Entry, static_cast<uint8_t>(e));
}

traffic::PathStats StatsRecount::ThroughRepeater(int s, int r) const {
  if (r == None) return EmptyBlock();
  return Figures(s, Stream::Repeater, static_cast<uint8_t>(r));
}

// TotalCount adds every sensor's slot for this node's Id. It therefore includes receptions already
// dropped from the ring, but not those counted as missed.
NodeTotals StatsRecount::Totals(const NodeState& node, bool entry, DateTime now) const {
  NodeTotals totals{toolkit::NeverTime, 0, 0, 0};
  for (const SensorState& sensor : sensors_)
    for (const Slot& slot : entry ? sensor.EntrySlots : sensor.RepeaterSlots)
      if (slot.Id == node.Id) totals.TotalCount += slot.Count;
  if (node.Held.empty()) return totals;
  totals.LastTime = At(node.Held.back()).Time;
  // Back from the newest, while inside the window; the first one outside ends each count.
  auto k = node.Held.rbegin();
  // Held has the newest reception at the back. The second loop goes on from where the first
  // stopped, so Last10Count includes Last5Count. Ages of 100, 299.9, 300, 450 and 700 s give
  // Last5Count 3 and Last10Count 4.
  for (; k != node.Held.rend() && AgeMs(At(*k).Time, now) <= Last5Ms; ++k) ++totals.Last5Count;
  totals.Last10Count = totals.Last5Count;
  for (; k != node.Held.rend() && AgeMs(At(*k).Time, now) <= Last10Ms; ++k) ++totals.Last10Count;
  return totals;
}

// true selects the sensors' EntrySlots when the lifetime totals are added.
NodeTotals StatsRecount::EntryTotals(int e, DateTime now) const { return Totals(entries_[e], true, now); }

NodeTotals StatsRecount::RepeaterTotals(int r, DateTime now) const { return Totals(repeaters_[r], false, now); }
