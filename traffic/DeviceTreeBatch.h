#pragma once
// The device tree's figures, written at most once per FlushIntervalMs. Under a flood a
// sensor is shown many times between two paints, and formatting and comparing its
// twenty captions each time cost more than the rest of a reading. The latest figures of
// each node wait here until the flush writes them, so that after a flush the tree shows
// what it would show had every reading been written at once.
#include <QObject>
#include <QTimer>
#include <array>
#include <cstdint>
#include <vector>

#include "traffic/core/TrafficView.h"

namespace traffic {

class DeviceTree;

class DeviceTreeBatch : public QObject {
  Q_OBJECT
 public:
  static constexpr int FlushIntervalMs = 50;

  DeviceTreeBatch(DeviceTree& tree, const TrafficModel& model, QObject* parent = nullptr);

  // What DeviceTree::ShowSensorNodes would write now, kept for the next flush.
  void Note(const SensorShow& show);
  // Writes everything pending now.
  void Flush();
  // Clear All: the nodes go, and nothing pending for them stays.
  void Clear();
  bool HasPending() const { return !dirtySensors_.empty() || entriesDirty_ != 0 || repeatersDirty_ != 0; }

 private:
  struct PendingSensor {
    bool Dirty = false;
    bool StatsDirty = false;
    uint8_t EntrySlotsDirty = 0;      // bit per entry slot
    uint16_t RepeaterSlotsDirty = 0;  // bit per repeater slot
    SensorStats Stats{};
    std::array<PathStats, EntrySlots> EntryStats{};
    std::array<PathStats, RepeaterSlots> RepeaterStats{};
  };

  DeviceTree& tree_;
  const TrafficModel& model_;
  std::vector<PendingSensor> sensors_;
  std::vector<uint16_t> dirtySensors_;
  std::array<NodeTotals, MaxEntries> entryTotals_{};
  std::array<NodeTotals, MaxRepeaters> repeaterTotals_{};
  uint32_t entriesDirty_ = 0;    // bit per entry point
  uint64_t repeatersDirty_ = 0;  // bit per repeater
  QTimer timer_;
};

}  // namespace traffic
