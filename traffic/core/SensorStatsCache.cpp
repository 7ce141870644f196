#include "traffic/core/SensorStatsCache.h"

#include <algorithm>

#include "toolkit/DateTime.h"
#include "traffic/core/Prefetch.h"

namespace traffic {

namespace {
constexpr uint16_t GapCap = 65535;  // gaps are stored in 16 bits
constexpr uint8_t NoBlock = 255;
constexpr uint8_t Duplicate = 1;  // Cell::Flags
constexpr uint8_t HasGap = 2;

// The streams of a reception, and where their blocks start among a sensor's blocks.
constexpr int OwnStream = 0;
constexpr int EntryStream = 1;
constexpr int RepeaterStream = 2;
constexpr int FirstEntryBlock = 1;
constexpr int FirstRepeaterBlock = FirstEntryBlock + EntrySlots;

// Gap in whole seconds from the reception before; a clock set back gives 0, not a huge
// unsigned gap.
uint16_t GapBetween(toolkit::DateTime earlier, toolkit::DateTime later) {
  return static_cast<uint16_t>(std::clamp<int32_t>(toolkit::SecondsDiff(earlier, later), 0, GapCap));
}

// ---- the walk ----

// Working storage of one walk: the last 8 gaps of one block.
struct GapRing {
  uint16_t Gaps[GapRingSize];
  int Recorded;
};

void AddToBlock(SensorStats& block, GapRing& ring, toolkit::DateTime t, bool duplicate) {
  if (block.Count != 0 && !duplicate) {
    const uint16_t gap = GapBetween(block.LastTime, t);
    if (gap < block.MinGap) block.MinGap = gap;
    if (gap > block.MaxGap) block.MaxGap = gap;
    ring.Gaps[ring.Recorded % GapRingSize] = gap;
    ++ring.Recorded;
  }
  block.LastTime = t;
  ++block.Count;
  if (duplicate) ++block.Duplicates;
}

void FinishBlock(SensorStats& block, const GapRing& ring) {
  block.AverageGap = MeanGap(ring.Gaps, std::min(ring.Recorded, GapRingSize));
  block.RunningAverage = block.AverageGap;
}
}  // namespace

bool IsDuplicate(const TrafficModel& model, const DuplicateRule& rule, int32_t a, int32_t b) {
  if (a == NoRead || b == NoRead) return false;
  const ReadRecord& ra = model.Reads[a];
  const ReadRecord& rb = model.Reads[b];
  if (rule.CrcCheck && ra.Crc != rb.Crc) return false;
  return toolkit::SecondsDiff(ra.Time, rb.Time) <= rule.TimeSec;
}

void ResetStats(SensorStats& stats) {
  stats.LastTime = toolkit::NeverTime;
  stats.Count = 0;
  stats.Duplicates = 0;
  stats.AverageGap = 0.0f;
  stats.RunningAverage = 0.0f;
  stats.MaxGap = 0;
  stats.MinGap = NoGap;
}

float MeanGap(const uint16_t* gaps, int n) {
  if (n < 1) return 0.0f;
  float sum = 0.0f;
  for (int i = 0; i < n; ++i) sum += gaps[i];
  return sum / static_cast<float>(n);
}

SensorFigures FiguresByWalk(const TrafficModel& model, const DuplicateRule& rule, uint16_t s, uint8_t r, uint8_t e) {
  const ReadRecord* reads = model.Reads;
  SensorFigures f{};
  ResetStats(f.Sensor);
  ResetStats(f.Repeater);
  ResetStats(f.Entry);
  GapRing sensorGaps{}, repGaps{}, entryGaps{};
  for (int32_t i = model.Sensors[s].FirstRead; i != NoRead; i = reads[i].NextInSensor) {
    const ReadRecord& x = reads[i];
    AddToBlock(f.Sensor, sensorGaps, x.Time, IsDuplicate(model, rule, x.PrevInSensor, i));
    if (r != NoRepeater && x.Repeater == r) {
      AddToBlock(f.Repeater, repGaps, x.Time, IsDuplicate(model, rule, x.PrevInRepeater, i));
    }
    if (e != NoEntry && x.Entry == e) {
      AddToBlock(f.Entry, entryGaps, x.Time, IsDuplicate(model, rule, x.PrevInEntry, i));
    }
  }
  FinishBlock(f.Sensor, sensorGaps);
  FinishBlock(f.Repeater, repGaps);
  FinishBlock(f.Entry, entryGaps);
  return f;
}

// ---- kept as receptions come and go ----

SensorStatsCache::SensorStatsCache(const TrafficModel& model)
    : model_(model), sensors_(MaxSensors), receptions_(MaxReads), touched_(sensors_.size()) {
  if (model_.SensorCount == 0 && model_.ReadCount == 0) {
    Clear();
  } else {
    ForgetAll();
  }
}

void SensorStatsCache::Clear() {
  for (std::size_t s = 0; s < touched_; ++s) {
    SensorState& st = sensors_[s];
    st.Known = true;
    st.First = st.Last = NoRead;
    st.Blocks.fill(Block{});
  }
  touched_ = 0;
}

void SensorStatsCache::ForgetAll() {
  for (SensorState& st : sensors_) st.Known = false;
  touched_ = sensors_.size();
}

SensorStatsCache::SensorState& SensorStatsCache::StateOf(uint16_t s) {
  touched_ = std::max<std::size_t>(touched_, s + 1u);
  return sensors_[s];
}

void SensorStatsCache::UseRule(const DuplicateRule& rule) {
  if (rule == rule_) return;
  rule_ = rule;
  // Every duplicate flag and gap may differ now; a sensor without receptions has none.
  for (uint16_t s = 0; s < model_.SensorCount; ++s) {
    if (model_.Sensors[s].FirstRead != NoRead || sensors_[s].First != NoRead) StateOf(s).Known = false;
  }
}

int32_t SensorStatsCache::Next(int stream, int32_t i) const { return receptions_[i].Cells[stream].Next; }

bool SensorStatsCache::Follows(const SensorState& st, uint16_t s) const {
  const SensorRecord& rec = model_.Sensors[s];
  return st.Known && st.First == rec.FirstRead && st.Last == rec.LastRead;
}

int SensorStatsCache::BlockOf(const SensorRecord& s, int stream, uint8_t index) const {
  if (stream == EntryStream) {
    if (index >= model_.EntryCount) return NoBlock;
    const uint8_t slot = s.EntrySlot(model_.Entries[index].Id);
    return slot == NoSlot ? NoBlock : FirstEntryBlock + slot;
  }
  if (index >= model_.RepeaterCount) return NoBlock;
  const uint8_t slot = s.RepeaterSlot(model_.Repeaters[index].Id);
  return slot == NoSlot ? NoBlock : FirstRepeaterBlock + slot;
}

void SensorStatsCache::Appended(int32_t x) {
  const ReadRecord& rx = model_.Reads[x];
  SensorState& st = StateOf(rx.Sensor);
  if (!st.Known) return;  // counted afresh when asked
  const SensorRecord& rec = model_.Sensors[rx.Sensor];
  const bool follows =
      rx.PrevInSensor == st.Last && rec.LastRead == x && rec.FirstRead == (st.First == NoRead ? x : st.First);
  if (!follows) {
    st.Known = false;
    return;
  }
  Push(st, x);
}

void SensorStatsCache::Push(SensorState& st, int32_t x) {
  const ReadRecord& rx = model_.Reads[x];
  const SensorRecord& rec = model_.Sensors[rx.Sensor];
  Reception& rc = receptions_[x];
  for (Cell& c : rc.Cells) c = Cell{0, NoBlock, 0, NoRead, {NoRead, NoRead}, {NoRead, NoRead}};
  PushInto(st, OwnStream, 0, x, IsDuplicate(model_, rule_, rx.PrevInSensor, x));
  if (rx.Entry != NoEntry) {
    const int block = BlockOf(rec, EntryStream, rx.Entry);
    if (block != NoBlock) PushInto(st, EntryStream, block, x, IsDuplicate(model_, rule_, rx.PrevInEntry, x));
  }
  if (rx.Repeater != NoRepeater) {
    const int block = BlockOf(rec, RepeaterStream, rx.Repeater);
    if (block != NoBlock) {
      PushInto(st, RepeaterStream, block, x, IsDuplicate(model_, rule_, rx.PrevInRepeater, x));
    }
  }
  st.Last = x;
  if (st.First == NoRead) st.First = x;
}

void SensorStatsCache::PushInto(SensorState& st, int stream, int block, int32_t x, bool duplicate) {
  Block& b = st.Blocks[block];
  Reception& rc = receptions_[x];
  Cell& c = rc.Cells[stream];
  c.Block = static_cast<uint8_t>(block);
  c.Flags = duplicate ? Duplicate : 0;
  c.Next = NoRead;
  if (b.Newest != NoRead) receptions_[b.Newest].Cells[stream].Next = x;
  ++b.Count;
  if (duplicate) ++b.Duplicates;
  const toolkit::DateTime t = model_.Reads[x].Time;
  const toolkit::DateTime before = b.LastTime;
  b.LastTime = t;
  const bool first = b.Newest == NoRead;  // the first item records no gap
  if (first) b.Oldest = x;
  b.Newest = x;
  if (first || duplicate) return;
  c.Gap = GapBetween(before, t);
  c.Flags |= HasGap;
  ++b.Gaps;
  b.LastGaps[b.GapHead] = c.Gap;
  b.GapHead = static_cast<uint8_t>((b.GapHead + 1) % GapRingSize);
  Enqueue(b, stream, x, c.Gap);
}

void SensorStatsCache::Enqueue(Block& b, int stream, int32_t x, uint16_t g) {
  Cell& c = receptions_[x].Cells[stream];
  // Smallest: candidates at least as large as g are done for.
  int32_t k = b.Smallest.Back;
  while (k != NoRead && receptions_[k].Cells[stream].Gap >= g) k = receptions_[k].Cells[stream].Smallest.Older;
  c.Smallest = QueueLinks{k, NoRead};
  if (k == NoRead) {
    b.Smallest.Front = x;
    b.MinGap = g;
  } else {
    receptions_[k].Cells[stream].Smallest.Newer = x;
  }
  b.Smallest.Back = x;
  // Largest: candidates at most as large as g are done for.
  k = b.Largest.Back;
  while (k != NoRead && receptions_[k].Cells[stream].Gap <= g) k = receptions_[k].Cells[stream].Largest.Older;
  c.Largest = QueueLinks{k, NoRead};
  if (k == NoRead) {
    b.Largest.Front = x;
    b.MaxGap = g;
  } else {
    receptions_[k].Cells[stream].Largest.Newer = x;
  }
  b.Largest.Back = x;
}

// x is the oldest gap of the window: if it is still a candidate, it is the front.
void SensorStatsCache::Dequeue(Block& b, int stream, int32_t x) {
  const Cell& c = receptions_[x].Cells[stream];
  if (b.Smallest.Front == x) b.MinGap = Advance(b.Smallest, stream, c.Smallest.Newer, &Cell::Smallest, NoGap);
  if (b.Largest.Front == x) b.MaxGap = Advance(b.Largest, stream, c.Largest.Newer, &Cell::Largest, 0);
}

// The queue's front becomes `front`; returns its gap, or `none` when the queue is empty.
uint16_t SensorStatsCache::Advance(Queue& q, int stream, int32_t front, QueueLinks Cell::*links, uint16_t none) {
  q.Front = front;
  if (front == NoRead) {
    q.Back = NoRead;
    return none;
  }
  Cell& f = receptions_[front].Cells[stream];
  (f.*links).Older = NoRead;  // arrivals walking back stop here
  return f.Gap;
}

void SensorStatsCache::Unlinking(int32_t i) {
  const ReadRecord& ri = model_.Reads[i];
  SensorState& st = StateOf(ri.Sensor);
  if (Follows(st, ri.Sensor)) {
    if (st.First != i) {
      st.Known = false;  // only the oldest ever leaves; anything else is counted afresh
    } else {
      const Reception& rc = receptions_[i];
      bool popped = PopFrom(st, OwnStream, i);
      for (int stream : {EntryStream, RepeaterStream}) {
        if (rc.Cells[stream].Block != NoBlock) popped = popped && PopFrom(st, stream, i);
      }
      if (popped) {
        st.First = ri.NextInSensor;
        if (st.Last == i) st.Last = NoRead;
      } else {
        st.Known = false;
      }
    }
  } else {
    st.Known = false;
  }
  LoseEarlier(ri.NextInSensor, OwnStream, ri.PrevInSensor);
  if (ri.Entry != NoEntry) LoseEarlier(ri.NextInEntry, EntryStream, ri.PrevInEntry);
  if (ri.Repeater != NoRepeater) LoseEarlier(ri.NextInRepeater, RepeaterStream, ri.PrevInRepeater);
}

// Reception m loses the reception before it in a chain. Its duplicate flag was taken
// against that one; with nothing before it, it is no duplicate any more. (It is the
// oldest of its block by then, so it records no gap either way.)
// Another sensor's state is only read when m was a duplicate: a reception leaving
// the ring must not cost a look at every sensor heard after it.
void SensorStatsCache::LoseEarlier(int32_t m, int stream, int32_t earlier) {
  if (m == NoRead) return;
  const uint16_t sensor = model_.Reads[m].Sensor;
  if (earlier != NoRead) {  // a new neighbour before it: counted afresh
    StateOf(sensor).Known = false;
    return;
  }
  Cell& c = receptions_[m].Cells[stream];
  if (c.Block == NoBlock || !(c.Flags & Duplicate)) return;
  SensorState& st = StateOf(sensor);
  if (!st.Known) return;
  c.Flags &= static_cast<uint8_t>(~Duplicate);
  --st.Blocks[c.Block].Duplicates;
}

bool SensorStatsCache::PopFrom(SensorState& st, int stream, int32_t i) {
  const Cell& c = receptions_[i].Cells[stream];
  Block& b = st.Blocks[c.Block];
  if (b.Oldest != i) return false;
  --b.Count;
  if (c.Flags & Duplicate) --b.Duplicates;
  const int32_t next = Next(stream, i);
  if (next == NoRead) {
    b = Block{};
    return true;
  }
  // The next item becomes the oldest: it leaves the window with its gap.
  Reception& n = receptions_[next];
  if (n.Cells[stream].Flags & HasGap) {
    --b.Gaps;
    n.Cells[stream].Flags &= static_cast<uint8_t>(~HasGap);
    Dequeue(b, stream, next);
  }
  b.Oldest = next;
  return true;
}

PathStats SensorStatsCache::StatsOf(const Block& b) const {
  PathStats stats{};
  ResetStats(stats);
  if (b.Oldest == NoRead) return stats;
  stats.LastTime = b.LastTime;
  stats.Count = b.Count;
  stats.Duplicates = b.Duplicates;
  stats.MinGap = b.MinGap;
  stats.MaxGap = b.MaxGap;
  // The newest gaps are the last ones written; their sum stays below 2^24, so it is exact
  // in single precision whatever the order, as in the walk.
  const int n = std::min(b.Gaps, GapRingSize);
  uint32_t sum = 0;
  for (int k = 1; k <= n; ++k) sum += b.LastGaps[(b.GapHead + GapRingSize - k) % GapRingSize];
  stats.AverageGap = n < 1 ? 0.0f : static_cast<float>(sum) / static_cast<float>(n);
  stats.RunningAverage = stats.AverageGap;
  return stats;
}

void SensorStatsCache::Rebuild(uint16_t s) {
  ++rebuilds_;
  SensorState& st = StateOf(s);
  st.Known = true;
  st.First = st.Last = NoRead;
  st.Blocks.fill(Block{});
  // Bounded by the ring's size, so that a broken chain cannot hold the thread.
  int steps = 0;
  for (int32_t x = model_.Sensors[s].FirstRead; x != NoRead && steps < MaxReads;
       x = model_.Reads[x].NextInSensor, ++steps) {
    Push(st, x);
  }
}

void SensorStatsCache::PrefetchLeaving(int32_t i) const {
  const ReadRecord& ri = model_.Reads[i];
  const Reception& rc = receptions_[i];
  const SensorState& st = sensors_[ri.Sensor];
  PrefetchForWrite(&st);
  for (int stream = 0; stream < Streams; ++stream) {
    const Cell& c = rc.Cells[stream];
    if (c.Block == NoBlock) continue;
    PrefetchForWrite(&st.Blocks[c.Block]);
    if (c.Next != NoRead) PrefetchForWrite(&receptions_[c.Next].Cells[stream]);
  }
}

void SensorStatsCache::PrefetchState(uint16_t s) const {
  PrefetchForWrite(&sensors_[s]);
  PrefetchForWrite(&sensors_[s].Blocks[0]);
}

void SensorStatsCache::PrefetchArrival(uint16_t s, uint8_t e, uint8_t r) const {
  const SensorState& st = sensors_[s];
  const SensorRecord& rec = model_.Sensors[s];
  const int blocks[Streams] = {0, e == NoEntry ? NoBlock : BlockOf(rec, EntryStream, e),
                               r == NoRepeater ? NoBlock : BlockOf(rec, RepeaterStream, r)};
  for (const int block : blocks) {
    if (block != NoBlock) PrefetchForWrite(&st.Blocks[block]);
  }
  for (int stream = 0; stream < Streams; ++stream) {
    if (blocks[stream] == NoBlock) continue;
    const Block& b = st.Blocks[blocks[stream]];
    if (b.Newest != NoRead) PrefetchForWrite(&receptions_[b.Newest].Cells[stream]);
    if (b.Smallest.Back != NoRead) Prefetch(&receptions_[b.Smallest.Back].Cells[stream]);
    if (b.Largest.Back != NoRead) Prefetch(&receptions_[b.Largest.Back].Cells[stream]);
  }
}

SensorFigures SensorStatsCache::Figures(uint16_t s, uint8_t r, uint8_t e, const DuplicateRule& rule) {
  UseRule(rule);
  SensorState& st = StateOf(s);
  if (!Follows(st, s)) Rebuild(s);
  const SensorRecord& rec = model_.Sensors[s];
  SensorFigures f{};
  f.Sensor = StatsOf(st.Blocks[0]);
  ResetStats(f.Repeater);
  ResetStats(f.Entry);
  const int repeaterBlock = r == NoRepeater ? NoBlock : BlockOf(rec, RepeaterStream, r);
  const int entryBlock = e == NoEntry ? NoBlock : BlockOf(rec, EntryStream, e);
  const bool walkRepeater = r != NoRepeater && repeaterBlock == NoBlock;
  const bool walkEntry = e != NoEntry && entryBlock == NoBlock;
  if (walkRepeater || walkEntry) {
    const SensorFigures walked =
        FiguresByWalk(model_, rule_, s, walkRepeater ? r : NoRepeater, walkEntry ? e : NoEntry);
    f.Repeater = walked.Repeater;
    f.Entry = walked.Entry;
  }
  if (repeaterBlock != NoBlock) f.Repeater = StatsOf(st.Blocks[repeaterBlock]);
  if (entryBlock != NoBlock) f.Entry = StatsOf(st.Blocks[entryBlock]);
  return f;
}

}  // namespace traffic
