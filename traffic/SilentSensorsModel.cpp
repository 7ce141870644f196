/*
 * Table model of the Silent Sensors window, kept in step with a fresh list of silent-sensor rows
 * on each Update. Update removes the rows whose sensor is no longer in the list, rewrites in place
 * those still silent and appends new ones, sending the matching model signals so that a sorting
 * proxy and the view keep their selection. data serves display texts, sort keys through SortRole,
 * the sensor number through SensorRole and each column's alignment.
 */
#include "traffic/SilentSensorsModel.h"

#include <algorithm>
#include <array>

#include "traffic/Latin1Text.h"

namespace traffic {

namespace {

// Both tables are indexed in Column order.
const std::array<const char*, SilentSensorsModel::ColumnCount> Captions = {"Serial Number", "Name", "Last Heard",
                                                                           "Avg Gap", "Overdue"};
const std::array<Qt::Alignment, SilentSensorsModel::ColumnCount> Alignment = {
    Qt::AlignLeft, Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight, Qt::AlignRight};

}  // namespace

int SilentSensorsModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int SilentSensorsModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : ColumnCount; }

QVariant SilentSensorsModel::data(const QModelIndex& index, int role) const {
  // Rejects indexes of other models, child indexes and rows out of range before rows_ is indexed.
  if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
  const SilentSensorRow& row = rows_[static_cast<std::size_t>(index.row())];
  const auto column = static_cast<Column>(index.column());
  // SensorRole answers in every column, so any cell of a row yields its sensor.
  if (role == SensorRole) return row.Sensor;
  if (role == Qt::TextAlignmentRole) return QVariant::fromValue(Alignment[index.column()] | Qt::AlignVCenter);
  if (role != Qt::DisplayRole && role != SortRole) return {};
  const bool display = role == Qt::DisplayRole;
  switch (column) {
    case Column::Serial: return Latin1(row.SerialText);
    // Names sort case-blind by their upper-cased text; the serial sorts by its text as shown.
    case Column::Name: return display ? Latin1(row.Name) : Latin1(row.Name).toUpper();
    // The time columns sort by their raw numbers, not by their formatted text.
    case Column::LastHeard: return display ? QVariant(Latin1(row.LastHeardText)) : QVariant(row.LastHeard);
    case Column::AverageGap: return display ? QVariant(Latin1(row.GapText)) : QVariant(row.AverageGap);
    case Column::Overdue: return display ? QVariant(Latin1(row.OverdueText)) : QVariant(row.OverdueSec);
  }
  return {};
}

QVariant SilentSensorsModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || section < 0 || section >= ColumnCount) return {};
  if (role == Qt::DisplayRole) return QString::fromLatin1(Captions[section]);
  if (role == Qt::TextAlignmentRole) return QVariant::fromValue(Alignment[section] | Qt::AlignVCenter);
  return {};
}

// Rows are found by sensor through a table of positions: with hundreds of silent
// sensors each tick stays linear.
void SilentSensorsModel::Update(std::vector<SilentSensorRow> rows) {
  // Sensor numbers index these tables directly, so each row's Sensor must be below MaxSensors.
  std::vector<bool> silentNow(MaxSensors, false);
  for (const SilentSensorRow& row : rows) silentNow[row.Sensor] = true;
  // Removing from the end keeps the indexes of the rows not yet checked valid.
  for (int r = rowCount() - 1; r >= 0; --r) {
    if (silentNow[rows_[static_cast<std::size_t>(r)].Sensor]) continue;
    beginRemoveRows(QModelIndex(), r, r);
    rows_.erase(rows_.begin() + r);
    endRemoveRows();
  }
  std::vector<int> rowOf(MaxSensors, -1);
  // Built after the removals, so the positions match rows_ as it now stands.
  for (std::size_t r = 0; r < rows_.size(); ++r) rowOf[rows_[r].Sensor] = static_cast<int>(r);
  for (SilentSensorRow& row : rows) {
    const int r = rowOf[row.Sensor];
    if (r >= 0) {
      rows_[static_cast<std::size_t>(r)] = std::move(row);
      // Only the display and sort roles are announced, so the proxy re-sorts the rewritten row.
      emit dataChanged(index(r, 0), index(r, ColumnCount - 1), {Qt::DisplayRole, SortRole});
      continue;
    }
    const int end = rowCount();
    beginInsertRows(QModelIndex(), end, end);
    rows_.push_back(std::move(row));
    endInsertRows();
  }
}

}  // namespace traffic
