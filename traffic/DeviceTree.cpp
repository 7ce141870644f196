#include "traffic/DeviceTree.h"

#include "traffic/Latin1Text.h"

#include <QSignalBlocker>

#include "traffic/core/NodeCaptions.h"

namespace traffic {

namespace {
// Children of a sensor node, in order.
constexpr int StatisticsPart = 0;
constexpr int EntryPart = 1;
constexpr int RepeatPart = 2;

void ExpandAll(QTreeWidgetItem* item) {
  item->setExpanded(true);
  for (int i = 0; i < item->childCount(); ++i) ExpandAll(item->child(i));
}

void RemoveChildren(QTreeWidgetItem* item) {
  if (item) qDeleteAll(item->takeChildren());
}
}  // namespace

DeviceTree::DeviceTree(QTreeWidget* tree, const TrafficModel& model) : tree_(tree), model_(model) {
  // Tens of thousands of one-line nodes: skip measuring each row.
  tree_->setUniformRowHeights(true);
  tree_->setColumnCount(1);
  tree_->setHeaderHidden(true);
  Reset();
}

void DeviceTree::Reset() {
  tree_->clear();
  entryRoot_ = new QTreeWidgetItem(tree_, QStringList(EntryRootCaption));
  repeaterRoot_ = new QTreeWidgetItem(tree_, QStringList(RepeaterRootCaption));
  sensorRoot_ = new QTreeWidgetItem(tree_, QStringList(SensorRootCaption));
  ForgetNodes();
}

void DeviceTree::ClearAll() {
  RemoveChildren(entryRoot_);
  RemoveChildren(repeaterRoot_);
  RemoveChildren(sensorRoot_);
  ForgetNodes();
}

void DeviceTree::ForgetNodes() {
  entryNodes_.fill(nullptr);
  repeaterNodes_.fill(nullptr);
  sensorNodes_.fill(nullptr);
}

// ---- adding ----

QTreeWidgetItem* DeviceTree::AddChild(QTreeWidgetItem* parent, const std::string& caption) {
  return new QTreeWidgetItem(parent, QStringList(Latin1(caption)));
}

void DeviceTree::AddFourChildren(QTreeWidgetItem* node, const std::array<std::string, 4>& captions) {
  for (const std::string& caption : captions) AddChild(node, caption);
}

void DeviceTree::AddEntryNode(uint8_t entry) {
  if (entry >= MaxEntries) return;
  QTreeWidgetItem* node = AddChild(entryRoot_, EntryCaption(model_.Entries[entry]));
  entryNodes_[entry] = node;
  AddFourChildren(node, InitialTotalsCaptions());
}

void DeviceTree::AddRepeaterNode(uint8_t repeater) {
  if (repeater >= MaxRepeaters) return;
  QTreeWidgetItem* node = AddChild(repeaterRoot_, RepeaterCaption(model_.Repeaters[repeater]));
  repeaterNodes_[repeater] = node;
  AddFourChildren(node, InitialTotalsCaptions());
}

void DeviceTree::AddSensorNodes(uint16_t sensor, const std::string& caption) {
  if (sensor >= MaxSensors) return;
  QTreeWidgetItem* node = AddChild(sensorRoot_, caption);
  sensorNodes_[sensor] = node;
  AddFourChildren(AddChild(node, StatisticsCaption), InitialStatsCaptions());
  AddChild(node, SensorEntryCaption);
  AddChild(node, SensorRepeatCaption);
}

void DeviceTree::AddSensorEntryNode(uint16_t sensor, uint8_t entry) {
  QTreeWidgetItem* part = SensorPart(sensor, EntryPart);
  if (!part || entry >= MaxEntries) return;
  AddFourChildren(AddChild(part, EntryCaption(model_.Entries[entry])), InitialStatsCaptions());
}

void DeviceTree::AddSensorRepeaterNode(uint16_t sensor, uint8_t repeater) {
  QTreeWidgetItem* part = SensorPart(sensor, RepeatPart);
  if (!part || repeater >= MaxRepeaters) return;
  AddFourChildren(AddChild(part, RepeaterCaption(model_.Repeaters[repeater])), InitialStatsCaptions());
}

// ---- showing ----

bool DeviceTree::SetCaption(QTreeWidgetItem* item, const std::string& caption) {
  const QLatin1String text(caption.data(), static_cast<qsizetype>(caption.size()));
  if (item->text(0) == text) return false;  // most captions stay as they were
  item->setText(0, QString(text));
  ++captionWrites_;
  return true;
}

void DeviceTree::ShowFour(QTreeWidgetItem* node, const std::array<std::string, 4>& captions) {
  if (!node) return;
  const int n = std::min(node->childCount(), static_cast<int>(captions.size()));
  bool changed = false;
  {
    // The view answers each changed item by searching its rows for it: with the tree
    // expanded that is a scan of tens of thousands of rows per caption. Rows keep their
    // height and the column its width, so repainting the four rows is all it needs.
    const QSignalBlocker quiet(tree_->model());
    for (int i = 0; i < n; ++i) changed |= SetCaption(node->child(i), captions[i]);
  }
  if (changed) RepaintRows(node, n);
}

void DeviceTree::RepaintRows(QTreeWidgetItem* node, int count) {
  // Rows under a collapsed node are not on screen: no search for them.
  for (QTreeWidgetItem* p = node; p; p = p->parent())
    if (!p->isExpanded()) return;
  // Caption children are leaves of uniform height: consecutive rows from the first.
  QRect rows = tree_->visualItemRect(node->child(0));
  rows.setHeight(rows.height() * count);
  const QRect area = rows.intersected(tree_->viewport()->rect());
  if (!area.isEmpty()) tree_->viewport()->update(area);
}

void DeviceTree::ShowEntryNode(uint8_t entry, const NodeTotals& totals) {
  ShowFour(EntryNode(entry), TotalsCaptions(totals));
}

void DeviceTree::ShowRepeaterNode(uint8_t repeater, const NodeTotals& totals) {
  ShowFour(RepeaterNode(repeater), TotalsCaptions(totals));
}

void DeviceTree::ShowSensorStats(uint16_t sensor, const SensorStats& stats) {
  ShowFour(SensorPart(sensor, StatisticsPart), StatsCaptions(stats));
}

void DeviceTree::ShowSensorEntryStats(uint16_t sensor, uint8_t slot, const SensorStats& stats) {
  QTreeWidgetItem* part = SensorPart(sensor, EntryPart);
  if (part && slot < part->childCount()) ShowFour(part->child(slot), StatsCaptions(stats));
}

void DeviceTree::ShowSensorRepeaterStats(uint16_t sensor, uint8_t slot, const SensorStats& stats) {
  QTreeWidgetItem* part = SensorPart(sensor, RepeatPart);
  if (part && slot < part->childCount()) ShowFour(part->child(slot), StatsCaptions(stats));
}

void DeviceTree::ShowSensorNodes(const SensorShow& show) {
  if (show.Sensor >= MaxSensors) return;
  const SensorRecord& s = model_.Sensors[show.Sensor];
  if (show.Repeater != NoRepeater) ShowRepeaterNode(show.Repeater, show.RepeaterTotals);
  if (show.Entry != NoEntry) ShowEntryNode(show.Entry, show.EntryTotals);
  ShowSensorStats(show.Sensor, s.Stats);
  if (show.Entry < model_.EntryCount) {
    const uint8_t slot = s.EntrySlot(model_.Entries[show.Entry].Id);
    if (slot != NoSlot) ShowSensorEntryStats(show.Sensor, slot, show.EntryStats);
  }
  if (show.Repeater < model_.RepeaterCount) {
    const uint8_t slot = s.RepeaterSlot(model_.Repeaters[show.Repeater].Id);
    if (slot != NoSlot) ShowSensorRepeaterStats(show.Sensor, slot, show.RepeaterStats);
  }
}

void DeviceTree::SelectSensor(uint16_t sensor) {
  QTreeWidgetItem* node = SensorNode(sensor);
  if (!node) return;
  tree_->clearSelection();
  tree_->setCurrentItem(node);
  node->setSelected(true);
  ExpandAll(node);
  tree_->scrollToItem(node);  // also opens "Sensors" when it was collapsed
}

// ---- lookup ----

QTreeWidgetItem* DeviceTree::EntryNode(uint8_t entry) const {
  return entry < MaxEntries ? entryNodes_[entry] : nullptr;
}

QTreeWidgetItem* DeviceTree::RepeaterNode(uint8_t repeater) const {
  return repeater < MaxRepeaters ? repeaterNodes_[repeater] : nullptr;
}

QTreeWidgetItem* DeviceTree::SensorNode(uint16_t sensor) const {
  return sensor < MaxSensors ? sensorNodes_[sensor] : nullptr;
}

QTreeWidgetItem* DeviceTree::SensorPart(uint16_t sensor, int part) const {
  QTreeWidgetItem* node = SensorNode(sensor);
  return node ? node->child(part) : nullptr;
}

}  // namespace traffic
