#pragma once
// The statistics of every sensor, and of its receptions through each entry point and
// repeater it keeps a slot for: counts, duplicates, the smallest and largest gap and the
// mean of the last gaps. A walk of the sensor's chain after every reading costs up to
// 80000 steps, so the figures are kept as receptions join and leave instead. Receptions
// only ever leave at the oldest end, so each block's gaps form a sliding window whose
// minimum and maximum two queues of candidates keep. The walk stays as the reference the figures must equal
// and as the way to count afresh a sensor whose chain changed behind the cache's back.
#include <array>
#include <cstdint>
#include <vector>

#include "toolkit/DateTime.h"
#include "traffic/core/TrafficModel.h"

namespace traffic {

constexpr int GapRingSize = 8;  // AverageGap is the mean of the last 8 gaps

// When a reception repeats the one before it.
struct DuplicateRule {
  int32_t TimeSec = 9;   // at most this many seconds apart
  bool CrcCheck = true;  // and, when set, with the same CRC
  bool operator==(const DuplicateRule&) const = default;
};

// Whether reception b repeats the earlier reception a; false when either is NoRead.
[[nodiscard]] bool IsDuplicate(const TrafficModel& model, const DuplicateRule& rule, int32_t a, int32_t b);

void ResetStats(SensorStats& stats);
// 0 when n < 1, else the mean of the first n gaps.
float MeanGap(const uint16_t* gaps, int n);

// A sensor's own figures and those of its receptions through one repeater and one entry
// point (reset blocks for NoRepeater / NoEntry).
struct SensorFigures {
  SensorStats Sensor;
  PathStats Repeater;
  PathStats Entry;
};

// The reference: one walk of the sensor's chain from its oldest reception.
SensorFigures FiguresByWalk(const TrafficModel& model, const DuplicateRule& rule, uint16_t s, uint8_t r, uint8_t e);

class SensorStatsCache {
 public:
  explicit SensorStatsCache(const TrafficModel& model);

  // Every sensor starts without receptions (Clear All).
  void Clear();
  // Every sensor is counted afresh when next asked.
  void ForgetAll();
  // The rule the next receptions are counted by; a new one counts afresh every sensor
  // that holds receptions.
  void UseRule(const DuplicateRule& rule);
  // Reception x has joined its chains and its sensor's slots.
  void Appended(int32_t x);
  // Reception i is about to leave its chains.
  void Unlinking(int32_t i);
  // Equal to FiguresByWalk at any time. A repeater or entry point the sensor has no slot
  // for (its fifth entry point, its seventeenth repeater) is walked.
  SensorFigures Figures(uint16_t s, uint8_t r, uint8_t e, const DuplicateRule& rule);

  // Ask ahead for the lines that reception i leaving will touch (its sensor's state and
  // blocks, the items that follow it), and those that a reception of sensor s through
  // entry e and repeater r arriving will touch (the state and blocks first; once those
  // are in, their newest items). Change nothing.
  void PrefetchLeaving(int32_t i) const;
  void PrefetchState(uint16_t s) const;
  void PrefetchArrival(uint16_t s, uint8_t e, uint8_t r) const;

  // Sensors counted afresh by a walk (a change not followed, or the rule changed): stays
  // 0 while every change went through Appended and Unlinking.
  uint64_t Rebuilds() const { return rebuilds_; }

 private:
  // A block is one stream of receptions of a sensor: its own, or those through the
  // entry point or repeater of one slot. Its items run from Oldest to Newest; all but the
  // oldest may carry a gap. The smallest and the largest of those gaps are the fronts of
  // two queues of candidates, oldest first: an item that a newer one at least as small
  // (as large) follows can never become the extreme again and leaves its queue when that
  // newer one arrives. Each item joins and leaves each queue once, and the oldest leaving
  // costs one step, so neither an arrival nor an expiry walks the block. The fronts'
  // gaps and the newest time are held here, so that showing a block touches no item.
  struct Queue {
    int32_t Front = NoRead;
    int32_t Back = NoRead;
  };
  // One cache line each: a reading touches up to six blocks of two sensors.
  struct alignas(64) Block {
    toolkit::DateTime LastTime = toolkit::NeverTime;
    int32_t Oldest = NoRead;
    int32_t Newest = NoRead;
    int32_t Count = 0;
    int32_t Duplicates = 0;
    int32_t Gaps : 24 = 0;     // gaps recorded by the items after the oldest (fewer than the ring holds)
    uint32_t GapHead : 8 = 0;  // where the next gap goes
    Queue Smallest, Largest;
    uint16_t MinGap = NoGap, MaxGap = 0;  // the fronts' gaps
    std::array<uint16_t, GapRingSize> LastGaps{};
  };
  static_assert(sizeof(Block) == 64);
  static constexpr int BlocksPerSensor = 1 + EntrySlots + RepeaterSlots;
  struct SensorState {
    bool Known = false;
    int32_t First = NoRead, Last = NoRead;  // the chain's ends as last followed
    std::array<Block, BlocksPerSensor> Blocks;
  };
  // Neighbours of an item in one candidate queue.
  struct QueueLinks {
    int32_t Older, Newer;
  };
  // One reception in one of its blocks, with its own link to the block's next item (the
  // own stream's equals the sensor chain's), so that following a block stays inside
  // this table and touches one cell.
  struct Cell {
    uint16_t Gap;
    uint8_t Block;  // NoBlock when it counts in none
    uint8_t Flags;
    int32_t Next;
    QueueLinks Smallest, Largest;
  };
  // The streams of a reception: its sensor's own, through its entry point, its repeater.
  static constexpr int Streams = 3;
  struct Reception {
    std::array<Cell, Streams> Cells;
  };

  void Rebuild(uint16_t s);
  void Push(SensorState& st, int32_t x);
  void PushInto(SensorState& st, int stream, int block, int32_t x, bool duplicate);
  bool PopFrom(SensorState& st, int stream, int32_t i);
  // Item x with gap g joins the block's queues; the front item leaves them.
  void Enqueue(Block& b, int stream, int32_t x, uint16_t g);
  void Dequeue(Block& b, int stream, int32_t x);
  uint16_t Advance(Queue& q, int stream, int32_t front, QueueLinks Cell::*links, uint16_t none);
  void LoseEarlier(int32_t m, int stream, int32_t earlier);
  PathStats StatsOf(const Block& b) const;
  [[nodiscard]] int BlockOf(const SensorRecord& s, int stream, uint8_t index) const;
  int32_t Next(int stream, int32_t i) const;
  bool Follows(const SensorState& st, uint16_t s) const;
  // Sensor s's state, which Clear then has to reset.
  SensorState& StateOf(uint16_t s);

  const TrafficModel& model_;
  DuplicateRule rule_;
  uint64_t rebuilds_ = 0;
  std::vector<SensorState> sensors_;
  std::vector<Reception> receptions_;
  std::size_t touched_;  // states below this may differ from a cleared one
};

}  // namespace traffic
