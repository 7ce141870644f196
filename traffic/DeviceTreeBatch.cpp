#include "traffic/DeviceTreeBatch.h"

#include "traffic/DeviceTree.h"

namespace traffic {

static_assert(MaxEntries <= 32 && MaxRepeaters <= 64 && EntrySlots <= 8 && RepeaterSlots <= 16,
              "the dirty masks hold one bit per node and per slot");

DeviceTreeBatch::DeviceTreeBatch(DeviceTree& tree, const TrafficModel& model, QObject* parent)
    : QObject(parent), tree_(tree), model_(model), sensors_(MaxSensors) {
  setObjectName("deviceTreeBatch");
  dirtySensors_.reserve(MaxSensors);
  timer_.setSingleShot(true);
  timer_.setInterval(FlushIntervalMs);
  connect(&timer_, &QTimer::timeout, this, &DeviceTreeBatch::Flush);
}

void DeviceTreeBatch::Note(const SensorShow& show) {
  if (show.Sensor >= MaxSensors) return;
  if (show.Repeater < MaxRepeaters) {
    repeaterTotals_[show.Repeater] = show.RepeaterTotals;
    repeatersDirty_ |= uint64_t{1} << show.Repeater;
  }
  if (show.Entry < MaxEntries) {
    entryTotals_[show.Entry] = show.EntryTotals;
    entriesDirty_ |= uint32_t{1} << show.Entry;
  }
  const SensorRecord& s = model_.Sensors[show.Sensor];
  PendingSensor& p = sensors_[show.Sensor];
  p.Stats = s.Stats;  // as shown now: the ageing tick changes the record, not the tree
  p.StatsDirty = true;
  if (show.Entry < model_.EntryCount) {
    const uint8_t slot = s.EntrySlot(model_.Entries[show.Entry].Id);
    if (slot != NoSlot) {
      p.EntryStats[slot] = show.EntryStats;
      p.EntrySlotsDirty = static_cast<uint8_t>(p.EntrySlotsDirty | (1u << slot));
    }
  }
  if (show.Repeater < model_.RepeaterCount) {
    const uint8_t slot = s.RepeaterSlot(model_.Repeaters[show.Repeater].Id);
    if (slot != NoSlot) {
      p.RepeaterStats[slot] = show.RepeaterStats;
      p.RepeaterSlotsDirty = static_cast<uint16_t>(p.RepeaterSlotsDirty | (1u << slot));
    }
  }
  if (!p.Dirty) {
    p.Dirty = true;
    dirtySensors_.push_back(show.Sensor);
  }
  if (!timer_.isActive()) timer_.start();
}

void DeviceTreeBatch::Flush() {
  timer_.stop();
  for (uint8_t e = 0; entriesDirty_ != 0; ++e, entriesDirty_ >>= 1) {
    if (entriesDirty_ & 1u) tree_.ShowEntryNode(e, entryTotals_[e]);
  }
  for (uint8_t r = 0; repeatersDirty_ != 0; ++r, repeatersDirty_ >>= 1) {
    if (repeatersDirty_ & 1u) tree_.ShowRepeaterNode(r, repeaterTotals_[r]);
  }
  for (const uint16_t s : dirtySensors_) {
    PendingSensor& p = sensors_[s];
    if (p.StatsDirty) tree_.ShowSensorStats(s, p.Stats);
    for (uint8_t k = 0; k < EntrySlots; ++k) {
      if (p.EntrySlotsDirty & (1u << k)) tree_.ShowSensorEntryStats(s, k, p.EntryStats[k]);
    }
    for (uint8_t k = 0; k < RepeaterSlots; ++k) {
      if (p.RepeaterSlotsDirty & (1u << k)) tree_.ShowSensorRepeaterStats(s, k, p.RepeaterStats[k]);
    }
    p.Dirty = p.StatsDirty = false;
    p.EntrySlotsDirty = 0;
    p.RepeaterSlotsDirty = 0;
  }
  dirtySensors_.clear();
}

void DeviceTreeBatch::Clear() {
  timer_.stop();
  for (const uint16_t s : dirtySensors_) sensors_[s] = PendingSensor{};
  dirtySensors_.clear();
  entriesDirty_ = 0;
  repeatersDirty_ = 0;
}

}  // namespace traffic
