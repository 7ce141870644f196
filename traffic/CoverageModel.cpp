/*
 * Presents one side of a shared CoverageMatrix as a table: six fixed columns per sensor row, then
 * one column per entry point, or one per repeater plus a final Direct column. Show takes the new
 * matrix, caches each row's texts and the path captions, and then resets the model when the shape
 * changed; otherwise it emits header and data changes so views keep their state. data dispatches
 * by role to Display and SortKey, which read path cells through PathAt.
 */
#include "traffic/CoverageModel.h"

#include <QColor>

#include "traffic/Latin1Text.h"
#include "traffic/core/NodeCaptions.h"
#include "traffic/core/SensorKinds.h"

namespace traffic {

namespace {
const QColor SinglePathTint(0xff, 0xe2, 0xa8);  // the report's highlight too
const char* const FixedCaptions[CoverageModel::FixedColumns] = {"Sensor",     "Kind",  "Heard",
                                                                "Last Heard", "Paths", "Only Through"};
const char* const LastHeardPattern = "hh:nn:ss";

int Index(CoverageModel::Column c) { return static_cast<int>(c); }
}  // namespace

CoverageModel::CoverageModel(const TrafficModel& model, CoverageSide side, QObject* parent)
    : QAbstractTableModel(parent), model_(model), side_(side) {}

void CoverageModel::Show(std::shared_ptr<const CoverageMatrix> matrix) {
  // The repeater side has one column per repeater plus Direct; for example, 3 repeaters give 4
  // path columns.
  const std::size_t paths = side_ == CoverageSide::Entries ? matrix->EntryCount : matrix->RepeaterCount + 1u;
  // This compares against the previous matrix and captions before either is replaced; matrix_
  // starts as a default-constructed matrix and paths_ as empty, so the first call compares against
  // those.
  const bool sameShape = matrix->Rows.size() == matrix_->Rows.size() && paths == paths_.size();
  // The reset must begin before texts_ and matrix_ change, because views may still read the old
  // rows until then.
  if (!sameShape) beginResetModel();
  texts_.clear();
  texts_.reserve(matrix->Rows.size());
  for (const CoverageRow& row : matrix->Rows) {
    const SensorRecord& s = model_.Sensors[row.Sensor];
    texts_.push_back(
        {Latin1(DisplayName(s)), Latin1(KindName(s.Kind)), Latin1(SinglePathText(model_, row.OnlyThrough))});
  }
  // PathCaptions reads matrix_, so the new matrix must be in place before the captions are built.
  matrix_ = std::move(matrix);
  std::vector<QString> captions = PathCaptions();
  const bool renamed = captions != paths_;
  paths_ = std::move(captions);
  if (!sameShape) {
    endResetModel();
    return;
  }
  // At the same shape only the path captions can change; the fixed captions are constants.
  if (renamed) emit headerDataChanged(Qt::Horizontal, FixedColumns, columnCount() - 1);
  // Every cell and every role that depends on counts is announced, since any figure or tint may
  // have changed.
  if (rowCount() > 0)
    emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1),
                     {Qt::DisplayRole, SortRole, Qt::BackgroundRole, Qt::ToolTipRole});
}

std::vector<QString> CoverageModel::PathCaptions() const {
  std::vector<QString> captions;
  if (side_ == CoverageSide::Entries) {
    for (uint8_t e = 0; e < matrix_->EntryCount; ++e) captions.push_back(Latin1(EntryCaption(model_.Entries[e])));
    return captions;
  }
  for (uint8_t r = 0; r < matrix_->RepeaterCount; ++r) captions.push_back(Latin1(RepeaterCaption(model_.Repeaters[r])));
  captions.push_back(QString::fromLatin1(DirectCaption));
  return captions;
}

int CoverageModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(matrix_->Rows.size());
}

int CoverageModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : FixedColumns + static_cast<int>(paths_.size());
}

const PathCell& CoverageModel::PathAt(int row, int path) const {
  const auto r = static_cast<std::size_t>(row);
  // On the entry side, path is the entry index; on the repeater side, the column after the last
  // repeater (path == RepeaterCount) is Direct.
  if (side_ == CoverageSide::Entries) return matrix_->Entry(r, static_cast<uint8_t>(path));
  if (path < matrix_->RepeaterCount) return matrix_->Repeater(r, static_cast<uint8_t>(path));
  return matrix_->Direct(r);
}

QVariant CoverageModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount()) return {};
  const CoverageRow& row = matrix_->Rows[static_cast<std::size_t>(index.row())];
  switch (role) {
    case Qt::DisplayRole: return Display(index.row(), index.column());
    case SortRole: return SortKey(index.row(), index.column());
    // The whole row is tinted when the sensor has any single path, not just one cell.
    case Qt::BackgroundRole: return row.OnlyThrough.Any() ? QVariant(SinglePathTint) : QVariant();
    case Qt::TextAlignmentRole: {
      const bool text = index.column() == Index(Column::Sensor) || index.column() == Index(Column::Kind) ||
                        index.column() == Index(Column::OnlyThrough);
      return QVariant::fromValue(Qt::AlignVCenter | (text ? Qt::AlignLeft : Qt::AlignRight));
    }
    case Qt::ToolTipRole:
      if (!row.OnlyThrough.Any()) return {};
      // The tooltip uses the text cached in Show rather than reading the tables now.
      return QStringLiteral("Heard only through %1: its failure alone would silence this sensor")
          .arg(texts_[static_cast<std::size_t>(index.row())].OnlyThrough);
    default: return {};
  }
}

QVariant CoverageModel::Display(int row, int column) const {
  const CoverageRow& r = matrix_->Rows[static_cast<std::size_t>(row)];
  const RowTexts& t = texts_[static_cast<std::size_t>(row)];
  // Path columns start after the fixed ones; for example, column 7 is path 1.
  if (column >= FixedColumns) return Latin1(PathCellText(PathAt(row, column - FixedColumns)));
  switch (static_cast<Column>(column)) {
    case Column::Sensor: return t.Sensor;
    case Column::Kind: return t.Kind;
    case Column::Heard: return r.Heard.Count;
    case Column::LastHeard:
      return r.Heard.Count == 0 ? QString() : Latin1(toolkit::FormatDateTime(LastHeardPattern, r.Heard.LastTime));
    case Column::Paths: return r.Paths;
    case Column::OnlyThrough: return t.OnlyThrough;
  }
  return {};
}

QVariant CoverageModel::SortKey(int row, int column) const {
  const CoverageRow& r = matrix_->Rows[static_cast<std::size_t>(row)];
  // Path columns sort by count rather than by their text, and Last Heard sorts by the raw time;
  // the other columns sort by what they display, which is numbers for Heard and Paths and text
  // otherwise.
  if (column >= FixedColumns) return PathAt(row, column - FixedColumns).Count;
  if (column == Index(Column::LastHeard)) return r.Heard.LastTime;
  return Display(row, column);
}

QVariant CoverageModel::headerData(int section, Qt::Orientation orientation, int role) const {
  // Only horizontal display captions are given; any other request gets an empty variant.
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= columnCount()) return {};
  if (section < FixedColumns) return QString::fromLatin1(FixedCaptions[section]);
  return paths_[static_cast<std::size_t>(section - FixedColumns)];
}

}  // namespace traffic
