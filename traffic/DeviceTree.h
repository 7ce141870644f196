#pragma once
// The device tree of the main window: three roots, a node per entry point, repeater
// and sensor, and the small caption-only children that show their figures. The nodes
// live in a DeviceTreeModel shown by the view; the traffic model stays read-only here.
#include <QModelIndex>
#include <cstdint>
#include <string>

#include "traffic/core/TrafficView.h"

class QTreeView;

namespace traffic {

class DeviceTreeModel;

class DeviceTree {
 public:
  // The view shows the tree's own model (a child of the view).
  DeviceTree(QTreeView* view, const TrafficModel& model);

  // Empties the tree to the three roots, collapsed.
  void Reset();
  // Everything below the three roots goes; the roots stay as they are.
  void ClearAll();

  void AddEntryNode(uint8_t entry);
  void AddRepeaterNode(uint8_t repeater);
  void AddSensorNodes(uint16_t sensor, const std::string& caption);
  void AddSensorEntryNode(uint16_t sensor, uint8_t entry);
  void AddSensorRepeaterNode(uint16_t sensor, uint8_t repeater);

  // Shown at once. Index 255 (none) or an index without node shows nothing.
  void ShowEntryNode(uint8_t entry, const NodeTotals& totals);
  void ShowRepeaterNode(uint8_t repeater, const NodeTotals& totals);
  // The sensor's "Statistics" node.
  void ShowSensorStats(uint16_t sensor, const SensorStats& stats);
  // The slot-th child of the sensor's "Entry" / "Repeat" node; a slot without node is
  // ignored.
  void ShowSensorEntryStats(uint16_t sensor, uint8_t slot, const SensorStats& stats);
  void ShowSensorRepeaterStats(uint16_t sensor, uint8_t slot, const SensorStats& stats);

  // Everything the tree shows after a sensor was recomputed: the totals of its repeater
  // and entry point, its own statistics and those of its matching slots. Note stores
  // them for the model's next announcement; ShowSensorNodes shows them at once.
  void NoteSensorNodes(const SensorShow& show);
  void ShowSensorNodes(const SensorShow& show);

  // Selects the sensor's node as the only selected node and expands it and all below.
  void SelectSensor(uint16_t sensor);

  QTreeView* Tree() const { return view_; }
  DeviceTreeModel& Model() const { return *nodes_; }
  QModelIndex EntryRoot() const;
  QModelIndex RepeaterRoot() const;
  QModelIndex SensorRoot() const;
  // Invalid when the index has no node.
  QModelIndex EntryNode(uint8_t entry) const;
  QModelIndex RepeaterNode(uint8_t repeater) const;
  QModelIndex SensorNode(uint16_t sensor) const;

 private:
  QTreeView* view_;
  const TrafficModel& model_;
  DeviceTreeModel* nodes_;
};

}  // namespace traffic
