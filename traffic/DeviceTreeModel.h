#pragma once
// The device tree's nodes as a model: three roots, a node per entry point, repeater and
// sensor, and the caption-only children that show their figures. Nodes are only ever
// appended or all removed, so a node's path of rows is its identity; the figures are
// kept as numbers and their captions made when the view asks. New figures are stored at
// once and announced (dataChanged) by Announce, so that a flood announces each node once
// per flush.
#include <QAbstractItemModel>
#include <QString>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "traffic/core/TrafficView.h"

namespace traffic {

class DeviceTreeModel : public QAbstractItemModel {
  Q_OBJECT
 public:
  // Rows of the three roots and of a sensor node's children.
  enum Root { EntryRootRow, RepeaterRootRow, SensorRootRow, RootCount };
  enum SensorPart { StatisticsRow, SensorEntryRow, SensorRepeatRow, SensorPartCount };
  static constexpr int FigureCount = 4;  // figure captions under a totals or statistics node

  explicit DeviceTreeModel(QObject* parent = nullptr);

  QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
  QModelIndex parent(const QModelIndex& child) const override;
  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

  // Back to the three roots, collapsed (a model reset).
  void Reset();
  // Everything below the three roots goes; the roots stay as the view shows them.
  void ClearAll();

  // Nodes are appended with the caption they keep; an index already holding a node, or
  // outside the tables, adds nothing.
  void AddEntryNode(uint8_t entry, const std::string& caption);
  void AddRepeaterNode(uint8_t repeater, const std::string& caption);
  void AddSensorNode(uint16_t sensor, const std::string& caption);
  void AddSensorEntryNode(uint16_t sensor, const std::string& caption);
  void AddSensorRepeaterNode(uint16_t sensor, const std::string& caption);

  // New figures, stored now and announced by the next Announce. Nodes that do not
  // exist (index 255, a slot without node) take nothing.
  void SetEntryTotals(uint8_t entry, const NodeTotals& totals);
  void SetRepeaterTotals(uint8_t repeater, const NodeTotals& totals);
  void SetSensorStats(uint16_t sensor, const SensorStats& stats);
  void SetSensorEntryStats(uint16_t sensor, uint8_t slot, const SensorStats& stats);
  void SetSensorRepeaterStats(uint16_t sensor, uint8_t slot, const SensorStats& stats);

  // Emits dataChanged for every node whose captions changed since the last call, one
  // range of figure rows per node, in the order of the rows.
  void Announce();
  bool HasUnannounced() const { return entriesDirty_ != 0 || repeatersDirty_ != 0 || !dirtySensors_.empty(); }
  // Ranges announced so far (one per node whose captions changed).
  uint64_t Announcements() const { return announcements_; }

  // Invalid when the node does not exist.
  QModelIndex RootIndex(Root root) const;
  QModelIndex EntryIndex(uint8_t entry) const;
  QModelIndex RepeaterIndex(uint8_t repeater) const;
  QModelIndex SensorIndex(uint16_t sensor) const;

 private:
  // Figures of a totals node or a statistics node; not yet shown: the initial captions.
  template <typename Figures>
  struct Shown {
    Figures Values{};
    bool Set = false;
  };
  struct Slot {
    QString Caption;
    Shown<SensorStats> Stats;
  };
  struct TotalsNode {
    QString Caption;
    Shown<NodeTotals> Totals;
  };
  struct SensorNode {
    QString Caption;
    Shown<SensorStats> Stats;
    std::vector<Slot> EntrySlots;
    std::vector<Slot> RepeaterSlots;
    // Figures stored since the last announcement: the statistics, entry and repeater slots.
    bool StatsDirty = false;
    uint8_t EntrySlotsDirty = 0;
    uint16_t RepeaterSlotsDirty = 0;
    bool Dirty() const { return StatsDirty || EntrySlotsDirty != 0 || RepeaterSlotsDirty != 0; }
  };

  // A node's path of rows from the top, packed into the index's internal id.
  struct Path {
    int Depth = 0;  // 1 for a root
    std::array<int, 5> Rows{};
  };
  static quintptr Pack(const Path& path);
  static Path Unpack(quintptr id);
  QModelIndex IndexOf(const Path& path) const;

  int ChildCount(const Path& path) const;
  QString Text(const Path& path) const;
  const Slot* SlotAt(const Path& path) const;
  SensorNode* NodeOfSensor(uint16_t sensor);
  // Lists the sensor's row for the next announcement, once.
  void MarkDirty(uint16_t sensor, const SensorNode& node);
  QString SharedCaption(const std::string& caption);
  void AppendRow(const QModelIndex& parent, int row);
  void AnnounceFigures(const Path& node);
  bool BeginRemovingChildren(Root root);  // false when the root has none
  void ForgetEntries();
  void ForgetRepeaters();
  void ForgetSensors();

  std::vector<TotalsNode> entries_;
  std::vector<TotalsNode> repeaters_;
  std::vector<SensorNode> sensors_;
  std::array<int16_t, MaxEntries> entryRows_;
  std::array<int16_t, MaxRepeaters> repeaterRows_;
  std::vector<int16_t> sensorRows_;
  std::vector<uint16_t> dirtySensors_;  // rows, in the order first changed
  uint32_t entriesDirty_ = 0;           // bit per entry row
  uint64_t repeatersDirty_ = 0;         // bit per repeater row
  std::vector<QString> captionPool_;    // slot captions share their text
  uint64_t announcements_ = 0;
};

}  // namespace traffic
