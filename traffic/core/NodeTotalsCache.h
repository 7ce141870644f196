#pragma once
// Totals of an entry point or a repeater (its newest reception, its receptions of the
// last 5 and 10 minutes, the sum of its sensor slot counts). The walk back from the
// newest reception costs ~20k steps per reading under a flood, so the figures are kept
// up to date as receptions join and leave the chains instead; the walk stays as the
// reference they must equal and as the fallback for a state the cache did not follow.
#include <array>
#include <cstdint>

#include "traffic/core/TrafficView.h"
#include "traffic/core/TrafficModel.h"
#include "toolkit/DateTime.h"

namespace traffic {

constexpr int32_t Last5Sec = 300;   // window of "Last 5 min. Count"
constexpr int32_t Last10Sec = 600;  // window of "Last 10 min. Count"

// Whether a reception at t is at most `seconds` old at now (inclusive). Ages are taken
// to the millisecond, the clock's resolution, so that a reading exactly 300 s old
// counts however its days happen to round. The age rounded half away from zero is at
// most the window exactly when the unrounded age is below it plus half a millisecond;
// said so, it needs no library call (it runs several times per reading).
[[nodiscard]] inline bool WithinWindow(toolkit::DateTime t, toolkit::DateTime now, int32_t seconds) {
  constexpr double MsPerDay = toolkit::SecondsPerDay * 1000.0;
  return (now - t) * MsPerDay < static_cast<double>(seconds) * 1000.0 + 0.5;
}

// The reference: scan every sensor's slots, walk back from the newest reception.
NodeTotals EntryTotalsByWalk(const TrafficModel& model, uint8_t e, toolkit::DateTime now);
NodeTotals RepeaterTotalsByWalk(const TrafficModel& model, uint8_t r, toolkit::DateTime now);

enum class ChainKind { Entry, Repeater };

// The totals of every entry point (or every repeater) of one model. The owner reports
// each change to a chain before making it, and each slot count it raises; anything it
// did not report (a record touched behind its back, Clear All, time going backwards) is
// noticed or told, and the record is rebuilt by a walk when next asked.
class NodeTotalsCache {
 public:
  NodeTotalsCache(const TrafficModel& model, ChainKind kind);

  // Every record is rebuilt when next asked (Clear All, or a model of unknown history).
  void ForgetAll();
  // Record n was just added: no receptions, and no sensor slot refers to its id yet.
  void Started(uint8_t n);
  // Reception x (its Time set) is about to join record n's chain as its newest.
  void Appending(uint8_t n, int32_t x);
  // Reception i is about to leave record n's chain.
  void Unlinking(uint8_t n, int32_t i);
  // A sensor slot of record n has counted one more reception.
  void SlotCounted(uint8_t n);

  NodeTotals Totals(uint8_t n, toolkit::DateTime now);

  // How often a record was counted afresh by a walk (a change it did not follow, or time
  // going back): stays 0 while every change was followed and time ran forward.
  uint64_t Rebuilds() const { return rebuilds_; }

 private:
  // One window of one chain, as of the node's At: the oldest reception of the newest
  // rising run that is still inside (NoRead = none) and the receptions from it on.
  struct Window {
    int32_t Oldest;
    int32_t Count;
  };
  struct Node {
    bool Known;         // the fields below match the model
    bool WindowsKnown;  // Windows hold for At
    uint8_t Id;
    int32_t First, Last;  // chain ends as last seen, to notice changes made elsewhere
    // Oldest reception of the newest run of non-decreasing times; older ones only count
    // (by a walk) while the whole run is inside a window, i.e. after the clock went back.
    int32_t RunStart;
    int32_t Total;
    toolkit::DateTime At;
    std::array<Window, 2> Windows;  // 5 and 10 minutes
  };
  struct ChainEnds {
    uint8_t Id;
    int32_t First, Last;
  };

  ChainEnds Ends(uint8_t n) const;
  uint8_t InUse() const;
  bool Follows(const Node& node, const ChainEnds& ends) const;
  void Rebuild(Node& node, const ChainEnds& ends);
  int32_t FindRunStart(int32_t last) const;
  int32_t SumSlots(uint8_t id) const;
  void MoveWindows(Node& node, toolkit::DateTime now);
  void RebuildWindows(Node& node, toolkit::DateTime now);
  int32_t Counted(const Node& node, std::size_t k) const;
  int32_t Next(int32_t i) const { return model_.Reads[i].*next_; }
  int32_t Prev(int32_t i) const { return model_.Reads[i].*prev_; }
  toolkit::DateTime Time(int32_t i) const { return model_.Reads[i].Time; }

  const TrafficModel& model_;
  ChainKind kind_;
  int32_t ReadRecord::*next_;
  int32_t ReadRecord::*prev_;
  uint16_t sensorsSeen_ = 0;
  uint64_t rebuilds_ = 0;
  std::array<Node, MaxRepeaters> nodes_{};  // the larger table; entries use the first 32
};

}  // namespace traffic
