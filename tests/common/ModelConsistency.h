/*
 * ModelFault first has HeldReads list the ring's slots from tail to head, then files each held
 * reception under its sensor, entry point and repeater. ChainFault then walks each owner's linked
 * chain against that list. Sensors are also recounted: their count and duplicates under the given
 * rule, the sign and order of their slot blocks, and their lookup by serial number. Checks run in
 * a fixed order and the first fault ends the run, so each later check relies on the earlier ones,
 * such as owner indices being in range before the chains are walked.
 */
#pragma once
// Checks a traffic model against its own receptions: the ring's counters, every
// entry-point, repeater and sensor chain, and each sensor's count and duplicates
// recounted from its held receptions alone. Returns "" when everything holds, else what
// does not. Free of gtest, so that the fuzz targets use it too.
#include <cstdint>
#include <string>
#include <vector>

#include "toolkit/DateTime.h"
#include "traffic/core/TrafficModel.h"

// The duplicate rule the core was set up with.
struct DuplicateRule {
  // Two consecutive held receptions of one sensor at most this many seconds apart count as a
  // duplicate.
  int32_t TimeSec = 9;
  // When true, a duplicate must also carry the same Crc as the reception before it.
  bool CrcCheck = true;
};

namespace model_consistency {

// For example, Where("sensor", 3) gives "sensor 3".
inline std::string Where(const char* what, int owner) { return std::string(what) + " " + std::to_string(owner); }

// Fills held with the receptions the ring holds, oldest first; a fault when its counters disagree.
inline std::string HeldReads(const traffic::TrafficModel& m, std::vector<int32_t>& held) {
  using traffic::MaxReads;
  held.clear();
  if (m.ReadCount > static_cast<uint32_t>(MaxReads)) return "ring holds more than its size";
  // An empty ring must have both its head and its tail at 0.
  if (m.ReadCount == 0) {
    if (m.ReadHead != 0 || m.ReadTail != 0) return "empty ring with head or tail off 0";
    return "";
  }
  if (m.ReadHead >= static_cast<uint32_t>(MaxReads) || m.ReadTail >= static_cast<uint32_t>(MaxReads))
    return "ring head or tail outside the ring";
  // The head is the newest slot, inclusive. With MaxReads 100, tail 98 and head 1, (1 + 100 - 98)
  // % 100 + 1 gives 4 slots: 98, 99, 0 and 1. A count of 1 means head equals tail.
  if ((m.ReadHead + MaxReads - m.ReadTail) % MaxReads + 1 != m.ReadCount) return "ring count differs from head - tail";
  for (uint32_t k = 0; k < m.ReadCount; ++k) held.push_back(static_cast<int32_t>((m.ReadTail + k) % MaxReads));
  return "";
}

// Walks one chain both ways and compares it with the held receptions that belong to it.
inline std::string ChainFault(const traffic::TrafficModel& m, const std::string& owner, int32_t first, int32_t last,
                              int32_t traffic::ReadRecord::*next, int32_t traffic::ReadRecord::*prev,
                              const std::vector<int32_t>& expected) {
  // Each step checks that the link is inside the ring, that it is the next expected reception, and
  // that its back link names the one before. A cycle is caught as soon as k runs past expected.
  std::size_t k = 0;
  int32_t before = traffic::NoRead;
  for (int32_t i = first; i != traffic::NoRead; i = m.Reads[i].*next) {
    // This runs before Reads[i] is read, so a wild link is never followed.
    if (i < 0 || i >= traffic::MaxReads) return owner + ": link outside the ring";
    if (k >= expected.size() || expected[k] != i) return owner + ": chain differs from the held receptions";
    if (m.Reads[i].*prev != before) return owner + ": back link differs at " + std::to_string(i);
    before = i;
    ++k;
  }
  if (k != expected.size()) return owner + ": chain shorter than the held receptions";
  // For an empty chain, first is NoRead, so last must be NoRead too.
  if (last != before) return owner + ": last link differs";
  return "";
}

// Differing Crcs never make a duplicate when CrcCheck is set. Otherwise, with TimeSec 9,
// receptions 9 s apart are duplicates and receptions 10 s apart are not.
inline bool IsDuplicate(const traffic::ReadRecord& before, const traffic::ReadRecord& x, const DuplicateRule& rule) {
  if (rule.CrcCheck && before.Crc != x.Crc) return false;
  return toolkit::SecondsDiff(before.Time, x.Time) <= rule.TimeSec;
}

inline std::string StatsFault(const std::string& owner, const traffic::SensorStats& stats) {
  if (stats.Count < 0 || stats.Duplicates < 0) return owner + ": negative count";
  if (stats.Duplicates > stats.Count) return owner + ": more duplicates than receptions";
  return "";
}

}  // namespace model_consistency

inline std::string ModelFault(const traffic::TrafficModel& m, const DuplicateRule& rule) {
  using namespace model_consistency;
  using traffic::ReadRecord;
  std::vector<int32_t> held;
  // held is filled only if the ring's counters agree.
  if (std::string fault = HeldReads(m, held); !fault.empty()) return fault;

  // The held receptions of each owner, oldest first: what its chain must hold.
  std::vector<std::vector<int32_t>> bySensor(m.SensorCount), byEntry(m.EntryCount), byRepeater(m.RepeaterCount);
  for (int32_t i : held) {
    const ReadRecord& x = m.Reads[i];
    // The owner indices are checked here, so the bySensor, byEntry and byRepeater pushes below
    // stay in range.
    if (x.Sensor >= m.SensorCount) return "reception " + std::to_string(i) + " of no sensor";
    if (x.Entry != traffic::NoEntry && x.Entry >= m.EntryCount)
      return "reception " + std::to_string(i) + " of no entry point";
    if (x.Repeater != traffic::NoRepeater && x.Repeater >= m.RepeaterCount)
      return "reception " + std::to_string(i) + " of no repeater";
    bySensor[x.Sensor].push_back(i);
    if (x.Entry != traffic::NoEntry) byEntry[x.Entry].push_back(i);
    if (x.Repeater != traffic::NoRepeater) byRepeater[x.Repeater].push_back(i);
  }

  for (int e = 0; e < m.EntryCount; ++e) {
    const traffic::EntryRecord& rec = m.Entries[e];
    if (std::string fault = ChainFault(m, Where("entry", e), rec.FirstRead, rec.LastRead, &ReadRecord::NextInEntry,
                                       &ReadRecord::PrevInEntry, byEntry[e]);
        !fault.empty())
      return fault;
  }
  for (int r = 0; r < m.RepeaterCount; ++r) {
    const traffic::RepeaterRecord& rec = m.Repeaters[r];
    if (std::string fault = ChainFault(m, Where("repeater", r), rec.FirstRead, rec.LastRead,
                                       &ReadRecord::NextInRepeater, &ReadRecord::PrevInRepeater, byRepeater[r]);
        !fault.empty())
      return fault;
  }
  for (int s = 0; s < m.SensorCount; ++s) {
    const traffic::SensorRecord& rec = m.Sensors[s];
    const std::string owner = Where("sensor", s);
    if (std::string fault = ChainFault(m, owner, rec.FirstRead, rec.LastRead, &ReadRecord::NextInSensor,
                                       &ReadRecord::PrevInSensor, bySensor[s]);
        !fault.empty())
      return fault;
    // Only consecutive held pairs are compared, so the oldest held reception of a sensor never
    // counts as a duplicate.
    int32_t duplicates = 0;
    for (std::size_t k = 1; k < bySensor[s].size(); ++k)
      duplicates += IsDuplicate(m.Reads[bySensor[s][k - 1]], m.Reads[bySensor[s][k]], rule);
    if (rec.Stats.Count != static_cast<int32_t>(bySensor[s].size()))
      return owner + ": count differs from its receptions";
    if (rec.Stats.Duplicates != duplicates) return owner + ": duplicates differ from its receptions";
    if (std::string fault = StatsFault(owner, rec.Stats); !fault.empty()) return fault;
    // The entry and repeater slot blocks are only checked for sign and order, not recounted.
    for (int k = 0; k < rec.EntryCount; ++k)
      if (std::string fault = StatsFault(owner + " entry slot", rec.EntryStats[k]); !fault.empty()) return fault;
    for (int k = 0; k < rec.RepeaterCount; ++k)
      if (std::string fault = StatsFault(owner + " repeater slot", rec.RepeaterStats[k]); !fault.empty()) return fault;
    // This also fails when two sensors share one serial number, since the lookup can give back
    // only one of them.
    if (m.FindSensor(rec.SerialNumber) != s) return owner + ": not found by its serial number";
  }
  return "";
}
