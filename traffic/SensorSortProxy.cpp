/*
 * Orders and filters the SensorListModel's rows with its own comparison and Find filter, reading
 * the values the model has on display, not the latest ones. Sort state changes re-sort through
 * invalidate. Find refilters and refreshes the Count caption, which sums only the rows in view
 * while a filter is set.
 */
#include "traffic/SensorSortProxy.h"

#include "traffic/Latin1Text.h"
#include "traffic/SensorListModel.h"

namespace traffic {

SensorSortProxy::SensorSortProxy(SensorListModel* source, QObject* parent)
    : QSortFilterProxyModel(parent), source_(source) {
  setSourceModel(source);
  setDynamicSortFilter(true);
  // Sorting must be on for lessThan to be used; the column given matters only in that a source
  // change covering column 0 triggers a dynamic re-sort.
  sort(0, Qt::AscendingOrder);
}

void SensorSortProxy::ColumnClick(SensorColumn column) {
  state_.ColumnClick(column);
  source_->SetAgeingSorts(state_.SortColumn == SensorColumn::RunningAverage);
  invalidate();
}

void SensorSortProxy::SetSorting(const SortState& state) {
  const bool byValue = state_.NumbersByValue;
  state_ = state;
  // The given state's NumbersByValue is ignored: the current setting stays.
  state_.NumbersByValue = byValue;
  invalidate();
}

void SensorSortProxy::SetNumbersByValue(bool byValue) {
  if (state_.NumbersByValue == byValue) return;
  state_.NumbersByValue = byValue;
  invalidate();
}

uint16_t SensorSortProxy::SensorAt(int proxyRow) const {
  QModelIndex source = mapToSource(index(proxyRow, 0));
  // A row outside the proxy gives NoSensor.
  if (!source.isValid()) return NoSensor;
  return source_->ShownRow(source.row()).Sensor;
}

void SensorSortProxy::Find(const std::string& text) {
  find_ = FindFilter(text);
  invalidateFilter();
  const int count = ColumnIndex(SensorColumn::Count);
  emit headerDataChanged(Qt::Horizontal, count, count);
}

QVariant SensorSortProxy::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section == ColumnIndex(SensorColumn::Count) &&
      Finding())
    return Latin1(CountColumnCaption(CountInView(), source_->ShownReadCount()));
  return QSortFilterProxyModel::headerData(section, orientation, role);
}

uint32_t SensorSortProxy::CountInView() const {
  uint32_t count = 0;
  for (int r = 0; r < rowCount(); ++r) {
    const QModelIndex source = mapToSource(index(r, 0));
    // Walks every visible row on each call, so each caption request costs one pass over the list.
    if (source.isValid()) count += static_cast<uint32_t>(source_->ShownRow(source.row()).Count);
  }
  return count;
}

bool SensorSortProxy::lessThan(const QModelIndex& left, const QModelIndex& right) const {
  return CompareSensorRows(source_->ShownRow(left.row()), source_->ShownRow(right.row()), state_) < 0;
}

bool SensorSortProxy::filterAcceptsRow(int sourceRow, const QModelIndex& /*sourceParent*/) const {
  // An empty filter accepts every row.
  if (find_.Empty()) return true;
  const SensorRow& row = source_->ShownRow(sourceRow);
  return find_.Matches(row.SerialText, row.Caption, row.Kind);
}

}  // namespace traffic
