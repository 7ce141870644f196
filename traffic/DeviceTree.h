#pragma once
// The device tree of the main window: three roots, a node per entry point, repeater
// and sensor, and the small caption-only children that show their figures. The model
// stays read-only here; the tree keeps its own item pointers per table index.
#include <QTreeWidget>
#include <array>
#include <cstdint>
#include <string>

#include "traffic/core/TrafficView.h"

namespace traffic {

class DeviceTree {
 public:
  DeviceTree(QTreeWidget* tree, const TrafficModel& model);

  // Empties the tree and adds "Entry Points", "Repeaters", "Sensors".
  void Reset();
  // Everything below the three roots goes; the roots stay.
  void ClearAll();

  void AddEntryNode(uint8_t entry);
  void AddRepeaterNode(uint8_t repeater);
  void AddSensorNodes(uint16_t sensor, const std::string& caption);
  void AddSensorEntryNode(uint16_t sensor, uint8_t entry);
  void AddSensorRepeaterNode(uint16_t sensor, uint8_t repeater);

  // Index 255 (none) or an index without node shows nothing.
  void ShowEntryNode(uint8_t entry, const NodeTotals& totals);
  void ShowRepeaterNode(uint8_t repeater, const NodeTotals& totals);
  // The sensor's "Statistics" node.
  void ShowSensorStats(uint16_t sensor, const SensorStats& stats);
  // The slot-th child of the sensor's "Entry" / "Repeat" node; a slot without node is
  // ignored.
  void ShowSensorEntryStats(uint16_t sensor, uint8_t slot, const SensorStats& stats);
  void ShowSensorRepeaterStats(uint16_t sensor, uint8_t slot, const SensorStats& stats);

  // Everything the tree shows after a sensor was recomputed: the totals of its repeater
  // and entry point, its own statistics and those of its matching slots.
  void ShowSensorNodes(const SensorShow& show);

  // Selects the sensor's node as the only selected node and expands it and all below.
  void SelectSensor(uint16_t sensor);

  QTreeWidget* Tree() const { return tree_; }
  QTreeWidgetItem* EntryRoot() const { return entryRoot_; }
  QTreeWidgetItem* RepeaterRoot() const { return repeaterRoot_; }
  QTreeWidgetItem* SensorRoot() const { return sensorRoot_; }
  QTreeWidgetItem* EntryNode(uint8_t entry) const;
  QTreeWidgetItem* RepeaterNode(uint8_t repeater) const;
  QTreeWidgetItem* SensorNode(uint16_t sensor) const;
  // Caption rewrites actually made (unchanged texts are skipped).
  uint64_t CaptionWrites() const { return captionWrites_; }

 private:
  QTreeWidgetItem* AddChild(QTreeWidgetItem* parent, const std::string& caption);
  void AddFourChildren(QTreeWidgetItem* node, const std::array<std::string, 4>& captions);
  void ShowFour(QTreeWidgetItem* node, const std::array<std::string, 4>& captions);
  bool SetCaption(QTreeWidgetItem* item, const std::string& caption);
  void RepaintRows(QTreeWidgetItem* node, int count);
  QTreeWidgetItem* SensorPart(uint16_t sensor, int part) const;
  void ForgetNodes();

  QTreeWidget* tree_;
  const TrafficModel& model_;
  QTreeWidgetItem* entryRoot_ = nullptr;
  QTreeWidgetItem* repeaterRoot_ = nullptr;
  QTreeWidgetItem* sensorRoot_ = nullptr;
  std::array<QTreeWidgetItem*, MaxEntries> entryNodes_{};
  std::array<QTreeWidgetItem*, MaxRepeaters> repeaterNodes_{};
  std::array<QTreeWidgetItem*, MaxSensors> sensorNodes_{};
  uint64_t captionWrites_ = 0;
};

}  // namespace traffic
