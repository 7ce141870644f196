/*
 * Serves the device tree to a Qt view from flat vectors, with no object per node. Each index
 * carries its node's row path packed into its internal id, and index, parent, rowCount and data
 * unpack it to find the node and build the caption on demand. Add calls append nodes and record
 * the row each device index got. Set calls store figures and mark the node dirty, and Announce
 * emits one dataChanged per dirty node and clears the marks.
 */
#include "traffic/DeviceTreeModel.h"

#include <algorithm>

#include "traffic/Latin1Text.h"
#include "traffic/core/NodeCaptions.h"

namespace traffic {

namespace {
// Bits of each level's row in a packed path, from the top; the depth takes the low bits.
constexpr std::array<int, 5> RowBits = {2, 12, 2, 5, 2};
// Three bits hold depths up to 5, so a packed path takes 26 bits and fits a 32-bit quintptr.
constexpr int DepthBits = 3;
// Level 1 holds an entry, repeater or sensor row and level 3 a slot row. Levels 0, 2 and 4 hold
// roots, sensor parts or figure rows, all below 4.
static_assert(MaxSensors < (1 << 12) && MaxRepeaters < (1 << 12) && RepeaterSlots < (1 << 5),
              "every row fits its field of a packed path");
// EntrySlotsDirty is 8 bits and RepeaterSlotsDirty 16, while entriesDirty_ is 32 and
// repeatersDirty_ 64, one bit per row.
static_assert(EntrySlots <= 8 && RepeaterSlots <= 16, "the dirty masks hold one bit per slot");
static_assert(MaxEntries <= 32 && MaxRepeaters <= 64, "the dirty masks hold one bit per node");

// Slot captions repeat (every sensor heard by the same entry point): beyond this many
// different texts the pool stops growing and a caption keeps its own copy.
constexpr std::size_t CaptionPoolLimit = 256;

// Only these four fields are compared, so stats that differ in any other field count as unchanged
// in Store.
bool SameFigures(const SensorStats& a, const SensorStats& b) {
  return a.Count == b.Count && a.Duplicates == b.Duplicates && a.MaxGap == b.MaxGap && a.MinGap == b.MinGap;
}

bool SameFigures(const NodeTotals& a, const NodeTotals& b) { return a == b; }

// Stores figures the node's captions show; true when they changed.
template <typename Figures, typename ShownFigures>
bool Store(ShownFigures& shown, const Figures& figures) {
  // Before the first Store the initial captions show, so the first figures always count as a
  // change, even when they equal the defaults.
  if (shown.Set && SameFigures(shown.Values, figures)) return false;
  shown.Values = figures;
  shown.Set = true;
  return true;
}

// Captions are rebuilt from the numbers on each request. A node with nothing stored yet shows the
// initial captions.
std::string TotalsFigure(const NodeTotals& totals, bool set, std::size_t row) {
  return (set ? TotalsCaptions(totals) : InitialTotalsCaptions())[row];
}

std::string StatsFigure(const SensorStats& stats, bool set, std::size_t row) {
  return (set ? StatsCaptions(stats) : InitialStatsCaptions())[row];
}
}  // namespace

// A row of -1 in a row table means that device index has no node. The reserve suffices because
// each sensor row is listed at most once between announcements.
DeviceTreeModel::DeviceTreeModel(QObject* parent) : QAbstractItemModel(parent), sensorRows_(MaxSensors, -1) {
  setObjectName("deviceTreeModel");
  entryRows_.fill(-1);
  repeaterRows_.fill(-1);
  dirtySensors_.reserve(MaxSensors);
}

// ---- paths ----

quintptr DeviceTreeModel::Pack(const Path& path) {
  // Packs from the deepest level up, so Rows[0] lands just above the depth bits. Example: depth 3,
  // rows {2, 7, 1}: id becomes 1, then (1<<12)|7 = 4103, then (4103<<2)|2 = 16414, then
  // (16414<<3)|3 = 131315. Levels below the depth must be zero, or one node would get two ids.
  quintptr id = 0;
  for (std::size_t level = RowBits.size(); level-- > 0;) {
    id = (id << RowBits[level]) | static_cast<quintptr>(path.Rows[level]);
  }
  return (id << DepthBits) | static_cast<quintptr>(path.Depth);
}

DeviceTreeModel::Path DeviceTreeModel::Unpack(quintptr id) {
  Path path;
  // Reverses Pack: 131315 gives depth 3, then rows 2, 7 and 1 from the low bits up.
  path.Depth = static_cast<int>(id & ((1u << DepthBits) - 1));
  id >>= DepthBits;
  for (std::size_t level = 0; level < RowBits.size(); ++level) {
    path.Rows[level] = static_cast<int>(id & ((quintptr{1} << RowBits[level]) - 1));
    id >>= RowBits[level];
  }
  return path;
}

QModelIndex DeviceTreeModel::IndexOf(const Path& path) const {
  // Depth 0 is the invisible top, which Qt gives as an invalid index. Otherwise the index's row is
  // the path's last row.
  if (path.Depth == 0) return {};
  return createIndex(path.Rows[static_cast<std::size_t>(path.Depth - 1)], 0, Pack(path));
}

int DeviceTreeModel::ChildCount(const Path& path) const {
  const auto& r = path.Rows;
  // Depth 2 is an entry or repeater node with its figures, or a sensor with its three parts. Under
  // a sensor, depth 3 Statistics has figures and Entry or Repeat has one child per slot. Depth 4
  // is a slot with figures or a statistics figure.
  switch (path.Depth) {
    case 0: return RootCount;
    case 1:
      if (r[0] == EntryRootRow) return static_cast<int>(entries_.size());
      if (r[0] == RepeaterRootRow) return static_cast<int>(repeaters_.size());
      return static_cast<int>(sensors_.size());
    case 2: return r[0] == SensorRootRow ? SensorPartCount : FigureCount;
    case 3: {
      if (r[0] != SensorRootRow) return 0;
      const SensorNode& sensor = sensors_[static_cast<std::size_t>(r[1])];
      if (r[2] == StatisticsRow) return FigureCount;
      return static_cast<int>(r[2] == SensorEntryRow ? sensor.EntrySlots.size() : sensor.RepeaterSlots.size());
    }
    case 4: return r[0] == SensorRootRow && r[2] != StatisticsRow ? FigureCount : 0;
    default: return 0;
  }
}

// Only for depth 4 and 5 paths under a sensor's Entry or Repeat part. Rows 1, 2 and 3 pick the
// sensor, the part and the slot, with no range checks.
const DeviceTreeModel::Slot* DeviceTreeModel::SlotAt(const Path& path) const {
  const auto& r = path.Rows;
  const SensorNode& sensor = sensors_[static_cast<std::size_t>(r[1])];
  const std::vector<Slot>& list = r[2] == SensorEntryRow ? sensor.EntrySlots : sensor.RepeaterSlots;
  return &list[static_cast<std::size_t>(r[3])];
}

QString DeviceTreeModel::Text(const Path& path) const {
  static const std::array<const char*, RootCount> RootCaptions = {EntryRootCaption, RepeaterRootCaption,
                                                                  SensorRootCaption};
  static const std::array<const char*, SensorPartCount> PartCaptions = {StatisticsCaption, SensorEntryCaption,
                                                                        SensorRepeatCaption};
  const auto at = [&path](int level) { return static_cast<std::size_t>(path.Rows[static_cast<std::size_t>(level)]); };
  const bool underSensors = at(0) == SensorRootRow;
  // Depth 1 is a root caption and depth 2 a node's caption. Depth 3 is a sensor part or an entry
  // or repeater figure. Depth 4 is a slot caption or a statistics figure, and depth 5 a slot
  // figure picked by Rows[4].
  switch (path.Depth) {
    case 1: return Latin1(RootCaptions[at(0)]);
    case 2:
      if (underSensors) return sensors_[at(1)].Caption;
      return (at(0) == EntryRootRow ? entries_ : repeaters_)[at(1)].Caption;
    case 3: {
      if (underSensors) return Latin1(PartCaptions[at(2)]);
      const Shown<NodeTotals>& totals = (at(0) == EntryRootRow ? entries_ : repeaters_)[at(1)].Totals;
      return Latin1(TotalsFigure(totals.Values, totals.Set, at(2)));
    }
    case 4: {
      if (at(2) != StatisticsRow) return SlotAt(path)->Caption;
      const Shown<SensorStats>& stats = sensors_[at(1)].Stats;
      return Latin1(StatsFigure(stats.Values, stats.Set, at(3)));
    }
    default: {
      const Shown<SensorStats>& stats = SlotAt(path)->Stats;
      return Latin1(StatsFigure(stats.Values, stats.Set, at(4)));
    }
  }
}

// ---- the model ----

QModelIndex DeviceTreeModel::index(int row, int column, const QModelIndex& parent) const {
  // The child copies its parent's rows, which are zero below the parent's depth, so its id matches
  // the one Pack gives the same node elsewhere.
  const Path up = parent.isValid() ? Unpack(parent.internalId()) : Path{};
  if (column != 0 || row < 0 || row >= ChildCount(up)) return {};
  Path path = up;
  path.Rows[static_cast<std::size_t>(up.Depth)] = row;
  path.Depth = up.Depth + 1;
  return createIndex(row, 0, Pack(path));
}

QModelIndex DeviceTreeModel::parent(const QModelIndex& child) const {
  if (!child.isValid()) return {};
  Path path = Unpack(child.internalId());
  if (path.Depth <= 1) return {};
  --path.Depth;
  // Zeroing the dropped level makes the id equal to the one index() gave the parent, so Qt sees
  // one item.
  path.Rows[static_cast<std::size_t>(path.Depth)] = 0;
  return IndexOf(path);
}

int DeviceTreeModel::rowCount(const QModelIndex& parent) const {
  if (parent.isValid() && parent.column() != 0) return 0;
  return ChildCount(parent.isValid() ? Unpack(parent.internalId()) : Path{});
}

int DeviceTreeModel::columnCount(const QModelIndex& /*parent*/) const { return 1; }

QVariant DeviceTreeModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || role != Qt::DisplayRole) return {};
  return Text(Unpack(index.internalId()));
}

Qt::ItemFlags DeviceTreeModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  const Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  const Path path = Unpack(index.internalId());
  // Figure captions are leaves: the view need not ask for their children.
  const bool figure = path.Depth == 5 || (path.Depth == 4 && path.Rows[2] == StatisticsRow) ||
                      (path.Depth == 3 && path.Rows[0] != SensorRootRow);
  return figure ? flags | Qt::ItemNeverHasChildren : flags;
}

// ---- nodes ----

QModelIndex DeviceTreeModel::RootIndex(Root root) const { return IndexOf({.Depth = 1, .Rows = {root}}); }

// Each lookup goes through its row table; an index outside the table or marked -1 gives an invalid
// QModelIndex.
QModelIndex DeviceTreeModel::EntryIndex(uint8_t entry) const {
  if (entry >= MaxEntries || entryRows_[entry] < 0) return {};
  return IndexOf({.Depth = 2, .Rows = {EntryRootRow, entryRows_[entry]}});
}

QModelIndex DeviceTreeModel::RepeaterIndex(uint8_t repeater) const {
  if (repeater >= MaxRepeaters || repeaterRows_[repeater] < 0) return {};
  return IndexOf({.Depth = 2, .Rows = {RepeaterRootRow, repeaterRows_[repeater]}});
}

QModelIndex DeviceTreeModel::SensorIndex(uint16_t sensor) const {
  if (sensor >= MaxSensors || sensorRows_[sensor] < 0) return {};
  return IndexOf({.Depth = 2, .Rows = {SensorRootRow, sensorRows_[sensor]}});
}

DeviceTreeModel::SensorNode* DeviceTreeModel::NodeOfSensor(uint16_t sensor) {
  if (sensor >= MaxSensors || sensorRows_[sensor] < 0) return nullptr;
  return &sensors_[static_cast<std::size_t>(sensorRows_[sensor])];
}

// A linear search of the pool. A match comes back as a QString sharing the pooled data through
// implicit sharing, so equal slot captions hold one buffer. Past CaptionPoolLimit texts, new
// captions are returned unpooled.
QString DeviceTreeModel::SharedCaption(const std::string& caption) {
  const QString text = Latin1(caption);
  const auto found = std::find(captionPool_.begin(), captionPool_.end(), text);
  if (found != captionPool_.end()) return *found;
  if (captionPool_.size() < CaptionPoolLimit) captionPool_.push_back(text);
  return text;
}

// A full reset makes the view discard every index, so the roots come back collapsed.
void DeviceTreeModel::Reset() {
  beginResetModel();
  ForgetEntries();
  ForgetRepeaters();
  ForgetSensors();
  endResetModel();
}

void DeviceTreeModel::ClearAll() {
  // Rows removed rather than a reset: the roots keep their expansion and selection.
  if (BeginRemovingChildren(EntryRootRow)) {
    ForgetEntries();
    endRemoveRows();
  }
  if (BeginRemovingChildren(RepeaterRootRow)) {
    ForgetRepeaters();
    endRemoveRows();
  }
  if (BeginRemovingChildren(SensorRootRow)) {
    ForgetSensors();
    endRemoveRows();
  }
}

bool DeviceTreeModel::BeginRemovingChildren(Root root) {
  const int count = ChildCount({.Depth = 1, .Rows = {root}});
  if (count == 0) return false;
  beginRemoveRows(RootIndex(root), 0, count - 1);
  return true;
}

// Row tables and dirty marks go with the nodes, so no stale row is looked up or announced.
void DeviceTreeModel::ForgetEntries() {
  entries_.clear();
  entryRows_.fill(-1);
  entriesDirty_ = 0;
}

void DeviceTreeModel::ForgetRepeaters() {
  repeaters_.clear();
  repeaterRows_.fill(-1);
  repeatersDirty_ = 0;
}

void DeviceTreeModel::ForgetSensors() {
  sensors_.clear();
  std::fill(sensorRows_.begin(), sensorRows_.end(), int16_t{-1});
  dirtySensors_.clear();
  captionPool_.clear();
}

void DeviceTreeModel::AddEntryNode(uint8_t entry, const std::string& caption) {
  // Duplicates are ignored, so an entry keeps the row it first got. Rows are only appended, which
  // keeps packed paths valid until a clear.
  if (entry >= MaxEntries || entryRows_[entry] >= 0) return;
  const int row = static_cast<int>(entries_.size());
  // The row table is filled before endInsertRows, so everything is consistent when the view reads
  // the new row.
  beginInsertRows(RootIndex(EntryRootRow), row, row);
  entries_.push_back({.Caption = Latin1(caption), .Totals = {}});
  entryRows_[entry] = static_cast<int16_t>(row);
  endInsertRows();
}

void DeviceTreeModel::AddRepeaterNode(uint8_t repeater, const std::string& caption) {
  if (repeater >= MaxRepeaters || repeaterRows_[repeater] >= 0) return;
  const int row = static_cast<int>(repeaters_.size());
  beginInsertRows(RootIndex(RepeaterRootRow), row, row);
  repeaters_.push_back({.Caption = Latin1(caption), .Totals = {}});
  repeaterRows_[repeater] = static_cast<int16_t>(row);
  endInsertRows();
}

void DeviceTreeModel::AddSensorNode(uint16_t sensor, const std::string& caption) {
  if (sensor >= MaxSensors || sensorRows_[sensor] >= 0) return;
  const int row = static_cast<int>(sensors_.size());
  beginInsertRows(RootIndex(SensorRootRow), row, row);
  SensorNode& node = sensors_.emplace_back();
  node.Caption = Latin1(caption);
  sensorRows_[sensor] = static_cast<int16_t>(row);
  endInsertRows();
}

void DeviceTreeModel::AddSensorEntryNode(uint16_t sensor, const std::string& caption) {
  SensorNode* node = NodeOfSensor(sensor);
  // No slot is added for a sensor without a node, or once EntrySlots slots exist.
  if (!node || node->EntrySlots.size() >= EntrySlots) return;
  const int row = static_cast<int>(node->EntrySlots.size());
  beginInsertRows(index(SensorEntryRow, 0, SensorIndex(sensor)), row, row);
  node->EntrySlots.push_back({.Caption = SharedCaption(caption), .Stats = {}});
  endInsertRows();
}

void DeviceTreeModel::AddSensorRepeaterNode(uint16_t sensor, const std::string& caption) {
  SensorNode* node = NodeOfSensor(sensor);
  if (!node || node->RepeaterSlots.size() >= RepeaterSlots) return;
  const int row = static_cast<int>(node->RepeaterSlots.size());
  beginInsertRows(index(SensorRepeatRow, 0, SensorIndex(sensor)), row, row);
  node->RepeaterSlots.push_back({.Caption = SharedCaption(caption), .Stats = {}});
  endInsertRows();
}

// ---- figures ----

void DeviceTreeModel::SetEntryTotals(uint8_t entry, const NodeTotals& totals) {
  // Unchanged figures leave the bit clear, so nothing is announced; for example, row 3 sets bit 8.
  if (entry >= MaxEntries || entryRows_[entry] < 0) return;
  const int row = entryRows_[entry];
  if (Store(entries_[static_cast<std::size_t>(row)].Totals, totals)) entriesDirty_ |= uint32_t{1} << row;
}

void DeviceTreeModel::SetRepeaterTotals(uint8_t repeater, const NodeTotals& totals) {
  if (repeater >= MaxRepeaters || repeaterRows_[repeater] < 0) return;
  const int row = repeaterRows_[repeater];
  // The 64-bit shift covers repeater rows up to 63.
  if (Store(repeaters_[static_cast<std::size_t>(row)].Totals, totals)) repeatersDirty_ |= uint64_t{1} << row;
}

void DeviceTreeModel::SetSensorStats(uint16_t sensor, const SensorStats& stats) {
  SensorNode* node = NodeOfSensor(sensor);
  if (!node || !Store(node->Stats, stats)) return;
  // MarkDirty runs before StatsDirty is set, because it lists the sensor only while Dirty() is
  // still false. Setting the flag first would leave a first change unlisted and never announced.
  MarkDirty(sensor, *node);
  node->StatsDirty = true;
}

void DeviceTreeModel::SetSensorEntryStats(uint16_t sensor, uint8_t slot, const SensorStats& stats) {
  SensorNode* node = NodeOfSensor(sensor);
  // Slot numbers are positions in EntrySlots, not device indexes; slots beyond those added are
  // ignored.
  if (!node || slot >= node->EntrySlots.size() || !Store(node->EntrySlots[slot].Stats, stats)) return;
  MarkDirty(sensor, *node);
  node->EntrySlotsDirty = static_cast<uint8_t>(node->EntrySlotsDirty | (1u << slot));
}

void DeviceTreeModel::SetSensorRepeaterStats(uint16_t sensor, uint8_t slot, const SensorStats& stats) {
  SensorNode* node = NodeOfSensor(sensor);
  if (!node || slot >= node->RepeaterSlots.size() || !Store(node->RepeaterSlots[slot].Stats, stats)) return;
  MarkDirty(sensor, *node);
  node->RepeaterSlotsDirty = static_cast<uint16_t>(node->RepeaterSlotsDirty | (1u << slot));
}

void DeviceTreeModel::MarkDirty(uint16_t sensor, const SensorNode& node) {
  // Lists rows, not sensor numbers, so Announce can index sensors_ directly. The Dirty() test
  // lists each row once until the next Announce.
  if (!node.Dirty()) dirtySensors_.push_back(static_cast<uint16_t>(sensorRows_[sensor]));
}

void DeviceTreeModel::AnnounceFigures(const Path& node) {
  // Rows 0 to FigureCount - 1 under the node are its figure captions, whether it is a totals node,
  // a Statistics part or a slot.
  const QModelIndex parent = IndexOf(node);
  emit dataChanged(index(0, 0, parent), index(FigureCount - 1, 0, parent), {Qt::DisplayRole});
  ++announcements_;
}

void DeviceTreeModel::Announce() {
  // Top to bottom: a view finds each range near the one before.
  for (int row = 0; entriesDirty_ != 0; ++row, entriesDirty_ >>= 1) {
    if (entriesDirty_ & 1u) AnnounceFigures({.Depth = 2, .Rows = {EntryRootRow, row}});
  }
  for (int row = 0; repeatersDirty_ != 0; ++row, repeatersDirty_ >>= 1) {
    if (repeatersDirty_ & 1u) AnnounceFigures({.Depth = 2, .Rows = {RepeaterRootRow, row}});
  }
  // Sorting restores row order; each row appears once, since MarkDirty lists only clean nodes.
  std::sort(dirtySensors_.begin(), dirtySensors_.end());
  for (const uint16_t row : dirtySensors_) {
    SensorNode& node = sensors_[row];
    if (node.StatsDirty) AnnounceFigures({.Depth = 3, .Rows = {SensorRootRow, row, StatisticsRow}});
    // Slot masks empty themselves the same way. Once StatsDirty is cleared, Dirty() is false and
    // the next change lists the node again.
    for (int k = 0; node.EntrySlotsDirty != 0; ++k, node.EntrySlotsDirty >>= 1) {
      if (node.EntrySlotsDirty & 1u) AnnounceFigures({.Depth = 4, .Rows = {SensorRootRow, row, SensorEntryRow, k}});
    }
    for (int k = 0; node.RepeaterSlotsDirty != 0; ++k, node.RepeaterSlotsDirty >>= 1) {
      if (node.RepeaterSlotsDirty & 1u) AnnounceFigures({.Depth = 4, .Rows = {SensorRootRow, row, SensorRepeatRow, k}});
    }
    node.StatsDirty = false;
  }
  // HasUnannounced now stays false until the next stored change.
  dirtySensors_.clear();
}

}  // namespace traffic
