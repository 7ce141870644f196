#pragma once
// The order of the sensor list.
#include <QSortFilterProxyModel>
#include <cstdint>

#include "traffic/core/SensorRows.h"

namespace traffic {

class SensorListModel;

// Sorts the rows with the list's comparison over their displayed values. Always
// "ascending": the comparison itself carries both keys and their reversals.
class SensorSortProxy : public QSortFilterProxyModel {
  Q_OBJECT
 public:
  explicit SensorSortProxy(SensorListModel* source, QObject* parent = nullptr);

  const SortState& Sorting() const { return state_; }
  // The column-click rule, then a re-sort.
  void ColumnClick(SensorColumn column);
  // A sort order remembered from an earlier run, then a re-sort.
  void SetSorting(const SortState& state);
  // Sensor of a proxy row, NoSensor when out of range.
  uint16_t SensorAt(int proxyRow) const;

 protected:
  bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;

 private:
  SensorListModel* source_;
  SortState state_;
};

}  // namespace traffic
