#pragma once
// The rows of the Silent Sensors window. Updated in place, so that a selection and the
// order the user chose survive the refresh of every tick.
#include <QAbstractTableModel>
#include <vector>

#include "traffic/core/SilenceTexts.h"

namespace traffic {

class SilentSensorsModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  enum class Column { Serial, Name, LastHeard, AverageGap, Overdue };
  static constexpr int ColumnCount = 5;
  // The value a column sorts by (numbers for the times, texts for the rest).
  static constexpr int SortRole = Qt::UserRole;
  static constexpr int SensorRole = Qt::UserRole + 1;

  using QAbstractTableModel::QAbstractTableModel;

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

  // The silent sensors now: rows gone are removed, new ones appended, the others
  // rewritten where they stand.
  void Update(std::vector<SilentSensorRow> rows);

 private:
  std::vector<SilentSensorRow> rows_;
};

}  // namespace traffic
