#include "traffic/core/NodeTotalsCache.h"

#include "toolkit/DateTime.h"
#include "traffic/core/Prefetch.h"

namespace traffic {

namespace {
constexpr std::array<int32_t, 2> WindowSec{Last5Sec, Last10Sec};

// Receptions newer than the window, walking back from i until the first older one.
int32_t CountBack(const ReadRecord* reads, int32_t i, int32_t ReadRecord::*prev, toolkit::DateTime now,
                  int32_t seconds) {
  int32_t n = 0;
  while (i != NoRead && WithinWindow(reads[i].Time, now, seconds)) {
    ++n;
    i = reads[i].*prev;
  }
  return n;
}

// Held receptions at most 5 and 10 minutes old, walking back from the newest one.
void CountRecent(const ReadRecord* reads, int32_t newest, int32_t ReadRecord::*prev, toolkit::DateTime now,
                 NodeTotals& totals) {
  int32_t i = newest;
  totals.Last5Count = 0;
  while (i != NoRead && WithinWindow(reads[i].Time, now, Last5Sec)) {
    ++totals.Last5Count;
    i = reads[i].*prev;
  }
  totals.Last10Count = totals.Last5Count;
  while (i != NoRead && WithinWindow(reads[i].Time, now, Last10Sec)) {
    ++totals.Last10Count;
    i = reads[i].*prev;
  }
}

int32_t SlotCount(const SensorRecord& s, ChainKind kind, uint8_t id) {
  if (kind == ChainKind::Entry) {
    const uint8_t p = s.EntrySlot(id);
    return p == NoSlot ? 0 : s.EntryStats[p].Count;
  }
  const uint8_t p = s.RepeaterSlot(static_cast<char>(id));
  return p == NoSlot ? 0 : s.RepeaterStats[p].Count;
}

int32_t SumSlotCounts(const TrafficModel& m, ChainKind kind, uint8_t id) {
  int32_t total = 0;
  for (uint16_t i = 0; i < m.SensorCount; ++i) total += SlotCount(m.Sensors[i], kind, id);
  return total;
}

NodeTotals WalkTotals(const TrafficModel& m, ChainKind kind, uint8_t id, int32_t newest, int32_t ReadRecord::*prev,
                      toolkit::DateTime now) {
  NodeTotals totals{toolkit::NeverTime, 0, 0, SumSlotCounts(m, kind, id)};
  if (newest != NoRead) totals.LastTime = m.Reads[newest].Time;
  CountRecent(m.Reads, newest, prev, now, totals);
  return totals;
}
}  // namespace

NodeTotals EntryTotalsByWalk(const TrafficModel& model, uint8_t e, toolkit::DateTime now) {
  const EntryRecord& entry = model.Entries[e];
  return WalkTotals(model, ChainKind::Entry, entry.Id, entry.LastRead, &ReadRecord::PrevInEntry, now);
}

NodeTotals RepeaterTotalsByWalk(const TrafficModel& model, uint8_t r, toolkit::DateTime now) {
  const RepeaterRecord& repeater = model.Repeaters[r];
  return WalkTotals(model, ChainKind::Repeater, static_cast<uint8_t>(repeater.Id), repeater.LastRead,
                    &ReadRecord::PrevInRepeater, now);
}

NodeTotalsCache::NodeTotalsCache(const TrafficModel& model, ChainKind kind)
    : model_(model),
      kind_(kind),
      next_(kind == ChainKind::Entry ? &ReadRecord::NextInEntry : &ReadRecord::NextInRepeater),
      prev_(kind == ChainKind::Entry ? &ReadRecord::PrevInEntry : &ReadRecord::PrevInRepeater) {
  ForgetAll();
}

void NodeTotalsCache::ForgetAll() {
  for (Node& node : nodes_) node.Known = false;
  sensorsSeen_ = 0;
}

void NodeTotalsCache::Started(uint8_t n) {
  Node& node = nodes_[n];
  const ChainEnds ends = Ends(n);
  if (ends.First != NoRead || ends.Last != NoRead) {  // not a fresh record after all
    node.Known = false;
    return;
  }
  node = Node{};
  node.Known = true;
  node.WindowsKnown = true;  // an empty chain holds for any time
  node.Id = ends.Id;
  node.First = node.Last = node.RunStart = NoRead;
  node.At = toolkit::NeverTime;
  for (Window& w : node.Windows) w = Window{NoRead, 0};
}

void NodeTotalsCache::Appending(uint8_t n, int32_t x) {
  Node& node = nodes_[n];
  if (!node.Known) return;
  if (!Follows(node, Ends(n))) {
    node.Known = false;
    return;
  }
  const toolkit::DateTime t = Time(x);
  // A reception older than the newest (the clock went back) starts a new run.
  const bool newRun = node.Last == NoRead || t < Time(node.Last);
  if (newRun) node.RunStart = x;
  if (node.WindowsKnown) {
    for (std::size_t k = 0; k < WindowSec.size(); ++k) {
      Window& w = node.Windows[k];
      if (newRun) w = Window{NoRead, 0};
      if (!WithinWindow(t, node.At, WindowSec[k])) continue;
      ++w.Count;
      if (w.Oldest == NoRead) w.Oldest = x;
    }
  }
  node.Last = x;
  if (node.First == NoRead) node.First = x;
}

void NodeTotalsCache::Unlinking(uint8_t n, int32_t i) {
  Node& node = nodes_[n];
  if (!node.Known) return;
  // The ring only ever drops its oldest reception, which is the oldest of its chains.
  if (!Follows(node, Ends(n)) || i != node.First) {
    node.Known = false;
    return;
  }
  const int32_t next = Next(i);
  if (node.RunStart == i) node.RunStart = next;
  for (Window& w : node.Windows) {
    if (w.Oldest != i) continue;
    w.Oldest = next;
    --w.Count;
  }
  node.First = next;
  if (node.Last == i) node.Last = NoRead;
}

void NodeTotalsCache::SlotCounted(uint8_t n) {
  if (nodes_[n].Known) ++nodes_[n].Total;
}

NodeTotals NodeTotalsCache::Totals(uint8_t n, toolkit::DateTime now) {
  if (n >= InUse()) {  // a record given back or cleared: whatever the walk finds there
    return kind_ == ChainKind::Entry ? EntryTotalsByWalk(model_, n, now) : RepeaterTotalsByWalk(model_, n, now);
  }
  // Sensors only go all at once; fewer than before means the slot sums are stale.
  if (model_.SensorCount < sensorsSeen_) ForgetAll();
  sensorsSeen_ = model_.SensorCount;

  Node& node = nodes_[n];
  const ChainEnds ends = Ends(n);
  if (!node.Known || !Follows(node, ends)) Rebuild(node, ends);
  MoveWindows(node, now);

  NodeTotals totals{toolkit::NeverTime, 0, 0, node.Total};
  if (ends.Last != NoRead) totals.LastTime = Time(ends.Last);
  totals.Last5Count = Counted(node, 0);
  totals.Last10Count = Counted(node, 1);
  return totals;
}

NodeTotalsCache::ChainEnds NodeTotalsCache::Ends(uint8_t n) const {
  if (kind_ == ChainKind::Entry) {
    const EntryRecord& e = model_.Entries[n];
    return ChainEnds{e.Id, e.FirstRead, e.LastRead};
  }
  const RepeaterRecord& r = model_.Repeaters[n];
  return ChainEnds{static_cast<uint8_t>(r.Id), r.FirstRead, r.LastRead};
}

uint8_t NodeTotalsCache::InUse() const { return kind_ == ChainKind::Entry ? model_.EntryCount : model_.RepeaterCount; }

bool NodeTotalsCache::Follows(const Node& node, const ChainEnds& ends) const {
  return node.Id == ends.Id && node.First == ends.First && node.Last == ends.Last;
}

void NodeTotalsCache::Rebuild(Node& node, const ChainEnds& ends) {
  ++rebuilds_;
  node.Known = true;
  node.WindowsKnown = false;
  node.Id = ends.Id;
  node.First = ends.First;
  node.Last = ends.Last;
  node.RunStart = FindRunStart(ends.Last);
  node.Total = SumSlotCounts(model_, kind_, ends.Id);
}

int32_t NodeTotalsCache::FindRunStart(int32_t last) const {
  if (last == NoRead) return NoRead;
  int32_t i = last;
  // Bounded by the ring's size, so that a broken chain cannot hold the thread.
  for (int steps = 0; steps < MaxReads; ++steps) {
    const int32_t older = Prev(i);
    if (older == NoRead || Time(older) > Time(i)) break;
    i = older;
  }
  return i;
}

void NodeTotalsCache::MoveWindows(Node& node, toolkit::DateTime now) {
  // Time going back (or never seen) may bring receptions back inside: count afresh.
  if (!node.WindowsKnown || !(now >= node.At)) {
    if (node.WindowsKnown) ++rebuilds_;  // not counted twice after a Rebuild
    RebuildWindows(node, now);
    return;
  }
  node.At = now;
  for (std::size_t k = 0; k < WindowSec.size(); ++k) {
    Window& w = node.Windows[k];
    // The newest reception outside: so is the whole run (after a silence, no walk).
    if (w.Oldest != NoRead && !WithinWindow(Time(node.Last), now, WindowSec[k])) w = Window{NoRead, 0};
    // Within the run times do not fall, so the receptions leaving are the oldest ones.
    while (w.Oldest != NoRead && !WithinWindow(Time(w.Oldest), now, WindowSec[k])) {
      w.Oldest = Next(w.Oldest);
      --w.Count;
    }
    // The one to leave next, asked for now: it is looked at again with the next reading.
    if (w.Oldest != NoRead && Next(w.Oldest) != NoRead) Prefetch(&model_.Reads[Next(w.Oldest)]);
  }
}

void NodeTotalsCache::RebuildWindows(Node& node, toolkit::DateTime now) {
  node.At = now;
  node.WindowsKnown = true;
  for (std::size_t k = 0; k < WindowSec.size(); ++k) {
    Window& w = node.Windows[k];
    w = Window{NoRead, 0};
    for (int32_t i = node.Last; i != NoRead && WithinWindow(Time(i), now, WindowSec[k]); i = Prev(i)) {
      w.Oldest = i;
      ++w.Count;
      if (i == node.RunStart) break;
    }
  }
}

// The walk's figure: the run's receptions inside the window and, when the whole run is
// inside, the older ones that follow on unbroken.
int32_t NodeTotalsCache::Counted(const Node& node, std::size_t k) const {
  const Window& w = node.Windows[k];
  if (w.Oldest == NoRead || w.Oldest != node.RunStart) return w.Count;
  return w.Count + CountBack(model_.Reads, Prev(w.Oldest), prev_, node.At, WindowSec[k]);
}

}  // namespace traffic
