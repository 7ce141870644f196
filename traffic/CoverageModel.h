#pragma once
// One side of the coverage matrix as a table: a row per sensor with its figures of the
// last 10 minutes, then a column per entry point (or per repeater and Direct) with the
// count and newest time heard through it. Rows of sensors on a single path are tinted.
#include <QAbstractTableModel>
#include <QString>
#include <memory>
#include <vector>

#include "traffic/core/Coverage.h"
#include "traffic/core/TrafficModel.h"

namespace traffic {

enum class CoverageSide { Entries, Repeaters };

class CoverageModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  // The proxy sorts by this role: numbers by value, times as times, texts as texts.
  static constexpr int SortRole = Qt::UserRole;
  enum class Column { Sensor, Kind, Heard, LastHeard, Paths, OnlyThrough };
  static constexpr int FixedColumns = 6;

  CoverageModel(const TrafficModel& model, CoverageSide side, QObject* parent = nullptr);

  // Takes a newly computed matrix; the same shape only changes the cells, so that the
  // view keeps its sort, selection and scroll position.
  void Show(std::shared_ptr<const CoverageMatrix> matrix);

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

 private:
  // Texts of a row, taken when the matrix comes: the tables may be cleared before a
  // cell is painted.
  struct RowTexts {
    QString Sensor, Kind, OnlyThrough;
  };

  [[nodiscard]] std::vector<QString> PathCaptions() const;
  [[nodiscard]] const PathCell& PathAt(int row, int path) const;
  QVariant Display(int row, int column) const;
  QVariant SortKey(int row, int column) const;

  const TrafficModel& model_;
  CoverageSide side_;
  std::shared_ptr<const CoverageMatrix> matrix_ = std::make_shared<CoverageMatrix>();
  std::vector<QString> paths_;  // column captions after the fixed ones
  std::vector<RowTexts> texts_;
};

}  // namespace traffic
