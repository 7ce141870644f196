#pragma once
// The order of the sensor list, and the rows the Find box leaves in view.
#include <QSortFilterProxyModel>
#include <cstdint>

#include "traffic/core/FindFilter.h"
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
  // A sort order remembered from an earlier run, then a re-sort; numbers in names keep
  // their order.
  void SetSorting(const SortState& state);
  // Numbers in sensor names by value, or the text order; then a re-sort.
  void SetNumbersByValue(bool byValue);
  // Sensor of a proxy row, NoSensor when out of range.
  uint16_t SensorAt(int proxyRow) const;

  // Only the rows the text finds stay in view; "" shows all. The Count caption reads
  // "Count (n of m)" meanwhile.
  void Find(const std::string& text);
  bool Finding() const { return !find_.Empty(); }

  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

 protected:
  bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;
  bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

 private:
  // Held readings of the rows in view.
  uint32_t CountInView() const;

  SensorListModel* source_;
  SortState state_;
  FindFilter find_;
};

}  // namespace traffic
