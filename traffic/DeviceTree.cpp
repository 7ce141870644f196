/*
 * Adapts entry, repeater and sensor indices from the traffic model to a DeviceTreeModel shown in a
 * QTreeView. The Add methods create nodes captioned from the model's records, the Show methods
 * store figures and then call Announce, and the lookup methods return the indexes of the three
 * roots and their nodes. NoteSensorNodes stores a sensor's figures without announcing;
 * ShowSensorNodes is the same followed by Announce.
 */
#include "traffic/DeviceTree.h"

#include <QTreeView>

#include "traffic/DeviceTreeModel.h"
#include "traffic/core/NodeCaptions.h"

namespace traffic {

DeviceTree::DeviceTree(QTreeView* view, const TrafficModel& model)
    : view_(view), model_(model), nodes_(new DeviceTreeModel(view)) {
  // Tens of thousands of one-line nodes: skip measuring each row.
  view_->setUniformRowHeights(true);
  view_->setHeaderHidden(true);
  view_->setModel(nodes_);
}

void DeviceTree::Reset() { nodes_->Reset(); }

void DeviceTree::ClearAll() { nodes_->ClearAll(); }

// ---- adding ----

void DeviceTree::AddEntryNode(uint8_t entry) {
  // Entry and repeater indices at or beyond their maximum are ignored; AddSensorNodes passes the
  // sensor on unchecked.
  if (entry < MaxEntries) nodes_->AddEntryNode(entry, EntryCaption(model_.Entries[entry]));
}

void DeviceTree::AddRepeaterNode(uint8_t repeater) {
  if (repeater < MaxRepeaters) nodes_->AddRepeaterNode(repeater, RepeaterCaption(model_.Repeaters[repeater]));
}

void DeviceTree::AddSensorNodes(uint16_t sensor, const std::string& caption) { nodes_->AddSensorNode(sensor, caption); }

void DeviceTree::AddSensorEntryNode(uint16_t sensor, uint8_t entry) {
  if (entry < MaxEntries) nodes_->AddSensorEntryNode(sensor, EntryCaption(model_.Entries[entry]));
}

void DeviceTree::AddSensorRepeaterNode(uint16_t sensor, uint8_t repeater) {
  if (repeater < MaxRepeaters) nodes_->AddSensorRepeaterNode(sensor, RepeaterCaption(model_.Repeaters[repeater]));
}

// ---- showing ----

void DeviceTree::ShowEntryNode(uint8_t entry, const NodeTotals& totals) {
  nodes_->SetEntryTotals(entry, totals);
  nodes_->Announce();
}

void DeviceTree::ShowRepeaterNode(uint8_t repeater, const NodeTotals& totals) {
  nodes_->SetRepeaterTotals(repeater, totals);
  nodes_->Announce();
}

void DeviceTree::ShowSensorStats(uint16_t sensor, const SensorStats& stats) {
  nodes_->SetSensorStats(sensor, stats);
  nodes_->Announce();
}

void DeviceTree::ShowSensorEntryStats(uint16_t sensor, uint8_t slot, const SensorStats& stats) {
  nodes_->SetSensorEntryStats(sensor, slot, stats);
  nodes_->Announce();
}

void DeviceTree::ShowSensorRepeaterStats(uint16_t sensor, uint8_t slot, const SensorStats& stats) {
  nodes_->SetSensorRepeaterStats(sensor, slot, stats);
  nodes_->Announce();
}

// Sensors at or beyond MaxSensors are ignored. Totals for a repeater or an entry are set only when
// the show names one, not NoRepeater or NoEntry.
void DeviceTree::NoteSensorNodes(const SensorShow& show) {
  if (show.Sensor >= MaxSensors) return;
  const SensorRecord& s = model_.Sensors[show.Sensor];
  if (show.Repeater != NoRepeater) nodes_->SetRepeaterTotals(show.Repeater, show.RepeaterTotals);
  if (show.Entry != NoEntry) nodes_->SetEntryTotals(show.Entry, show.EntryTotals);
  // The sensor's own line takes its record's current stats, while its entry and repeater children
  // take the figures carried in show.
  nodes_->SetSensorStats(show.Sensor, s.Stats);  // as the record is now
  // Looking up an entry's Id requires an index below EntryCount. A slot of NoSlot means the sensor
  // has no child for that entry, and nothing is set.
  if (show.Entry < model_.EntryCount) {
    const uint8_t slot = s.EntrySlot(model_.Entries[show.Entry].Id);
    if (slot != NoSlot) nodes_->SetSensorEntryStats(show.Sensor, slot, show.EntryStats);
  }
  // The same rule applies to repeaters: the index must be below RepeaterCount, and a NoSlot result
  // leaves the children untouched.
  if (show.Repeater < model_.RepeaterCount) {
    const uint8_t slot = s.RepeaterSlot(model_.Repeaters[show.Repeater].Id);
    if (slot != NoSlot) nodes_->SetSensorRepeaterStats(show.Sensor, slot, show.RepeaterStats);
  }
}

void DeviceTree::ShowSensorNodes(const SensorShow& show) {
  NoteSensorNodes(show);
  nodes_->Announce();
}

void DeviceTree::SelectSensor(uint16_t sensor) {
  const QModelIndex node = SensorNode(sensor);
  if (!node.isValid()) return;
  // ClearAndSelect makes this sensor the only selection and the current index.
  view_->selectionModel()->setCurrentIndex(node, QItemSelectionModel::ClearAndSelect);
  // This opens the sensor's node and every node beneath it.
  view_->expandRecursively(node);
  view_->scrollTo(node);  // also opens "Sensors" when it was collapsed
}

// ---- lookup ----

QModelIndex DeviceTree::EntryRoot() const { return nodes_->RootIndex(DeviceTreeModel::EntryRootRow); }

// Each root sits at a fixed row that DeviceTreeModel defines.
QModelIndex DeviceTree::RepeaterRoot() const { return nodes_->RootIndex(DeviceTreeModel::RepeaterRootRow); }

QModelIndex DeviceTree::SensorRoot() const { return nodes_->RootIndex(DeviceTreeModel::SensorRootRow); }

QModelIndex DeviceTree::EntryNode(uint8_t entry) const { return nodes_->EntryIndex(entry); }

QModelIndex DeviceTree::RepeaterNode(uint8_t repeater) const { return nodes_->RepeaterIndex(repeater); }

QModelIndex DeviceTree::SensorNode(uint16_t sensor) const { return nodes_->SensorIndex(sensor); }

}  // namespace traffic
