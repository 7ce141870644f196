#pragma once
// A second, deliberately plain account of the traffic statistics, to check the core
// against. It keeps the receptions it holds in plain deques (the ring, and one per
// sensor, entry point and repeater) and works every figure out afresh from them when
// asked: nothing is kept up to date incrementally apart from what is state by rule
// (the per-sensor slot counts and the aged running average). Slow on purpose; it shares
// no code with the core, only the record types it answers in. Free of gtest so that
// tools use it too.
#include <cstdint>
#include <deque>
#include <string>
#include <unordered_map>
#include <vector>

#include "toolkit/DateTime.h"
#include "traffic/core/TrafficModel.h"
#include "traffic/core/TrafficView.h"

struct RecountRules {
  int32_t DuplicateTimeSec = 9;
  bool DuplicateCrcCheck = true;
  int32_t Points2Average = 8;
};

// What one accepted line tells: the sensor, the entry number and repeater letter it came
// through (255 and '\0' for none), the packet's CRC.
struct Heard {
  int64_t SerialNumber = 0;
  uint8_t Entry = 255;
  char Repeater = '\0';
  uint16_t Crc = 0;
};

class StatsRecount {
 public:
  static constexpr int RingSize = 80000;
  static constexpr int32_t ExpirySec = 1800;
  static constexpr int EntryLimit = 32, RepeaterLimit = 64, SensorLimit = 2000;
  static constexpr int EntrySlotLimit = 4, RepeaterSlotLimit = 16;

  // A sensor's count in the stream of one entry point or one repeater.
  struct Slot {
    char Id;  // entry number (as a byte) or repeater letter
    int32_t Count;
    toolkit::DateTime LastTime;
  };

  explicit StatsRecount(RecountRules rules = {});

  // A reading as the core applies it at now; false when a table is full and the core
  // must refuse it (nothing changes then).
  bool Apply(const Heard& heard, toolkit::DateTime now);
  // One expiry timer tick: expiry from the oldest held reception, then ageing.
  void ExpiryTick(toolkit::DateTime now);
  // Clear All.
  void Clear();

  // Records in order of first appearance since the last Clear All: the core's indices.
  int SensorCount() const { return static_cast<int>(sensors_.size()); }
  int EntryCount() const { return static_cast<int>(entries_.size()); }
  int RepeaterCount() const { return static_cast<int>(repeaters_.size()); }
  int64_t SensorSerial(int s) const { return sensors_[s].Serial; }
  uint8_t EntryId(int e) const { return static_cast<uint8_t>(entries_[e].Id); }
  char RepeaterId(int r) const { return repeaters_[r].Id; }
  // Index of a record; -1 when there is none.
  int FindSensor(int64_t serial) const;
  int FindEntry(uint8_t id) const;
  int FindRepeater(char letter) const;
  uint32_t HeldCount() const { return static_cast<uint32_t>(ring_.size()); }
  // Receptions stored, and those that found no free entry / repeater slot.
  uint64_t Stored() const { return stored_; }
  uint64_t EntrySlotsMissed() const { return entrySlotsMissed_; }
  uint64_t RepeaterSlotsMissed() const { return repeaterSlotsMissed_; }

  // The sensor's own figures, its running average as the last ageing left it.
  traffic::SensorStats Sensor(int s) const;
  // The sensor's receptions through entry index e / repeater index r (255: none, an
  // empty block).
  traffic::PathStats ThroughEntry(int s, int e) const;
  traffic::PathStats ThroughRepeater(int s, int r) const;
  const std::vector<Slot>& EntrySlots(int s) const { return sensors_[s].EntrySlots; }
  const std::vector<Slot>& RepeaterSlots(int s) const { return sensors_[s].RepeaterSlots; }
  traffic::NodeTotals EntryTotals(int e, toolkit::DateTime now) const;
  traffic::NodeTotals RepeaterTotals(int r, toolkit::DateTime now) const;

  // Whole seconds from a to b, halves up, saturating at the 32-bit limit.
  static int32_t Seconds(toolkit::DateTime a, toolkit::DateTime b);

 private:
  static constexpr uint8_t None = 255;
  struct Reception {
    uint64_t Seq;  // position in the stream of all receptions ever stored
    toolkit::DateTime Time;
    uint16_t Crc;
    uint16_t Sensor;
    uint8_t Entry;     // index, None when none
    uint8_t Repeater;  // index, None when none
  };
  struct SensorState {
    int64_t Serial;
    std::deque<uint64_t> Held;  // sequence numbers, oldest first
    std::vector<Slot> EntrySlots, RepeaterSlots;
    bool RunAvgAged = false;  // false: the running average equals the average gap
    float RunAvg = 0;
    // The sensor's own figures as last worked out; only valid while its receptions stay
    // as they were (the ageing asks for them every tick).
    bool FiguresValid = false;
    traffic::SensorStats Figures{};
  };
  struct NodeState {
    char Id;
    std::deque<uint64_t> Held;
  };
  // Which stream a figure block follows, and whose chain decides a duplicate.
  enum class Stream { Sensor, Entry, Repeater };

  const Reception& At(uint64_t seq) const { return ring_[seq - ring_.front().Seq]; }
  void DropOldest();
  void Store(uint16_t s, uint8_t e, uint8_t r, uint16_t crc, toolkit::DateTime now);
  static void CountInSlot(std::vector<Slot>& slots, char id, int limit, toolkit::DateTime now, uint64_t& missed);
  bool IsDuplicate(const Reception& before, const Reception& x) const;
  // The reception before x in the given chain; nullptr when none is held.
  const Reception* Before(const Reception& x, Stream stream) const;
  traffic::SensorStats Figures(int s, Stream stream, uint8_t through) const;
  const traffic::SensorStats& OwnFigures(int s) const;
  void Changed(SensorState& sensor);
  traffic::NodeTotals Totals(const NodeState& node, bool entry, toolkit::DateTime now) const;
  float AgedRunAvg(const traffic::SensorStats& fresh, int32_t age) const;

  RecountRules rules_;
  std::deque<Reception> ring_;  // oldest first
  uint64_t nextSeq_ = 0;
  mutable std::vector<SensorState> sensors_;      // mutable for the figures kept between changes
  std::unordered_map<int64_t, int> sensorIndex_;  // serial number -> index
  std::vector<NodeState> entries_, repeaters_;
  uint64_t stored_ = 0, entrySlotsMissed_ = 0, repeaterSlotsMissed_ = 0;
};
