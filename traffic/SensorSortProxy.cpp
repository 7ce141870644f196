#include "traffic/SensorSortProxy.h"

#include "traffic/SensorListModel.h"

namespace traffic {

SensorSortProxy::SensorSortProxy(SensorListModel* source, QObject* parent)
    : QSortFilterProxyModel(parent), source_(source) {
  setSourceModel(source);
  setDynamicSortFilter(true);
  sort(0, Qt::AscendingOrder);
}

void SensorSortProxy::ColumnClick(SensorColumn column) {
  state_.ColumnClick(column);
  source_->SetAgeingSorts(state_.SortColumn == SensorColumn::RunningAverage);
  invalidate();
}

void SensorSortProxy::SetSorting(const SortState& state) {
  state_ = state;
  invalidate();
}

uint16_t SensorSortProxy::SensorAt(int proxyRow) const {
  QModelIndex source = mapToSource(index(proxyRow, 0));
  if (!source.isValid()) return NoSensor;
  return source_->ShownRow(source.row()).Sensor;
}

bool SensorSortProxy::lessThan(const QModelIndex& left, const QModelIndex& right) const {
  return CompareSensorRows(source_->ShownRow(left.row()), source_->ShownRow(right.row()),
                           state_) < 0;
}

}  // namespace traffic
