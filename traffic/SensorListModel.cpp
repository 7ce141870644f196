/*
 * Holds the sensor rows in insertion order in parallel vectors indexed by row (shown values,
 * latest values, dirty flag, silence), plus a table from sensor number to row. SetRow, AgeRow and
 * caption changes only record the new value and start a single-shot timer. Flush then copies
 * latest into shown and announces it in one of three ways, chosen by whether a reading asked for a
 * re-sort, how many rows changed and whether aged values have left the order stale. Silence and
 * new rows are shown at once, outside the flush.
 */
#include "traffic/SensorListModel.h"

#include "traffic/Latin1Text.h"
#include "traffic/core/SensorListHints.h"

#include <QPainter>
#include <algorithm>
#include <QPixmap>

namespace traffic {

namespace {

constexpr int MarkIconSize = 16;

const std::array<const char*, SensorColumnCount> ColumnCaptions = {"Sensor",     "Kind",    "Count",
                                                                   "Duplicates", "Run Avg", "Age"};

const std::array<Qt::Alignment, SensorColumnCount> ColumnAlignment = {
    Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignHCenter, Qt::AlignHCenter, Qt::AlignRight, Qt::AlignHCenter};

}  // namespace

QIcon MarkIcon() {
  QPixmap pixmap(MarkIconSize, MarkIconSize);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(Qt::darkRed, 1));
  painter.setBrush(Qt::red);
  // A dot 11 pixels wide, 2.5 pixels in from each edge, so centred at (8, 8).
  painter.drawEllipse(QRectF(2.5, 2.5, 11, 11));
  return QIcon(pixmap);
}

QIcon NoMarkIcon() {
  QPixmap pixmap(MarkIconSize, MarkIconSize);
  pixmap.fill(Qt::transparent);
  return QIcon(pixmap);
}

// A speaker with a stroke through it, in the colour of an alarm.
QIcon SilentIcon() {
  QPixmap pixmap(MarkIconSize, MarkIconSize);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  const QColor ink(0xB0, 0x30, 0x00);
  painter.setPen(Qt::NoPen);
  painter.setBrush(ink);
  // The speaker body: a box on the left widening into a cone up to x = 9; the two strokes to its
  // right form the cross.
  painter.drawPolygon(
      QPolygonF({QPointF(2, 6), QPointF(5, 6), QPointF(9, 2.5), QPointF(9, 13.5), QPointF(5, 10), QPointF(2, 10)}));
  painter.setPen(QPen(ink, 1.6, Qt::SolidLine, Qt::RoundCap));
  painter.drawLine(QPointF(10.5, 5.5), QPointF(14.5, 10.5));
  painter.drawLine(QPointF(14.5, 5.5), QPointF(10.5, 10.5));
  return QIcon(pixmap);
}

std::array<QString, SensorColumnCount> StartCaptions() {
  std::array<QString, SensorColumnCount> captions;
  for (int c = 0; c < SensorColumnCount; ++c) captions[c] = QString::fromLatin1(ColumnCaptions[c]);
  return captions;
}

QColor SilentRowColor() { return {0xFF, 0xE0, 0xB2}; }

SensorListModel::SensorListModel(QObject* parent)
    : QAbstractTableModel(parent),
      rowOfSensor_(MaxSensors, -1),
      markIcon_(MarkIcon()),
      noMarkIcon_(NoMarkIcon()),
      silentIcon_(SilentIcon()) {
  // Shown and pending captions start equal, so the first flush announces no header change.
  captions_ = shownCaptions_ = StartCaptions();
  flushTimer_.setSingleShot(true);
  flushTimer_.setInterval(FlushIntervalMs);
  connect(&flushTimer_, &QTimer::timeout, this, &SensorListModel::Flush);
}

int SensorListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(shown_.size());
}

int SensorListModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : SensorColumnCount; }

QVariant SensorListModel::data(const QModelIndex& index, int role) const {
  // Rejects indexes of other models and rows out of range before the vectors are read.
  if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
  const SensorRow& row = shown_[index.row()];
  switch (role) {
    case Qt::DisplayRole: return Latin1(row.Texts[index.column()]);
    case Qt::DecorationRole:
      // The Age cell carries only the silent icon; the Sensor cell gets the mark or the blank
      // icon.
      if (index.column() == ColumnIndex(SensorColumn::Age)) return silent_[index.row()] ? silentIcon_ : QVariant();
      if (index.column() != ColumnIndex(SensorColumn::Sensor)) return {};
      return row.Mark ? markIcon_ : noMarkIcon_;
    case Qt::BackgroundRole: return silent_[index.row()] ? QVariant(SilentRowColor()) : QVariant();
    case Qt::ToolTipRole:
      if (index.column() == ColumnIndex(SensorColumn::Age) && silent_[index.row()])
        return QString::fromLatin1(SilentToolTip);
      if (index.column() != ColumnIndex(SensorColumn::Sensor) || !row.Mark) return {};
      return QString::fromLatin1(MarkToolTip);
    case Qt::TextAlignmentRole: return QVariant::fromValue(ColumnAlignment[index.column()] | Qt::AlignVCenter);
    // The row's sensor number, readable through any proxy by this role.
    case SensorRole: return row.Sensor;
    default: return {};
  }
}

QVariant SensorListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || section < 0 || section >= SensorColumnCount) return {};
  if (role == Qt::DisplayRole) return shownCaptions_[section];
  if (role == Qt::ToolTipRole) return QString::fromLatin1(ColumnToolTip(*ColumnAt(section)));
  if (role == Qt::TextAlignmentRole) return QVariant::fromValue(ColumnAlignment[section] | Qt::AlignVCenter);
  return {};
}

int SensorListModel::AddRow(const SensorRow& row) {
  // Rows are only appended and only removed all together, so the returned number stays this
  // sensor's row until Clear.
  const int r = static_cast<int>(shown_.size());
  beginInsertRows(QModelIndex(), r, r);
  shown_.push_back(row);
  latest_.push_back(row);
  // Shown and latest are equal, so the new row starts clean.
  isDirty_.push_back(false);
  silent_.push_back(false);
  // A sensor numbered MaxSensors or more gets a row but no entry, so RowOfSensor returns -1 for
  // it.
  if (row.Sensor < rowOfSensor_.size()) rowOfSensor_[row.Sensor] = r;
  endInsertRows();
  return r;
}

void SensorListModel::SetRow(int row, const SensorRow& values) {
  if (row < 0 || row >= rowCount()) return;
  latest_[row] = values;
  sortPending_ = true;
  MarkDirty(row);
}

void SensorListModel::AgeRow(int row, const SensorRow& values) {
  if (row < 0 || row >= rowCount()) return;
  latest_[row] = values;
  // Without Run Avg sorting, the new texts are shown where the rows stand.
  if (ageingSorts_) sortPending_ = true;
  MarkDirty(row);
}

int SensorListModel::RowOfSensor(uint16_t sensor) const {
  return sensor < rowOfSensor_.size() ? rowOfSensor_[sensor] : -1;
}

void SensorListModel::SetCaption(SensorColumn column, const std::string& caption) {
  captions_[ColumnIndex(column)] = Latin1(caption);
  captionsDirty_ = true;
  // Same timer as the rows, so caption and row changes show in one flush.
  if (!flushTimer_.isActive()) flushTimer_.start();
}

void SensorListModel::SetReadCount(uint32_t readCount) {
  readCount_ = readCount;
  SetCaption(SensorColumn::Count, CountColumnCaption(readCount));
}

void SensorListModel::SetSilent(int row, bool silent) {
  // Nothing is emitted when the state is unchanged.
  if (row < 0 || row >= rowCount() || silent_[row] == silent) return;
  silent_[row] = silent;
  emit dataChanged(index(row, 0), index(row, SensorColumnCount - 1),
                   {Qt::BackgroundRole, Qt::DecorationRole, Qt::ToolTipRole});
}

void SensorListModel::Clear() {
  beginResetModel();
  shown_.clear();
  silent_.clear();
  latest_.clear();
  isDirty_.clear();
  dirty_.clear();
  sortPending_ = false;
  orderStale_ = false;
  // The table keeps its size; every sensor is back to having no row.
  std::fill(rowOfSensor_.begin(), rowOfSensor_.end(), -1);
  endResetModel();
}

void SensorListModel::ResetCaptions() {
  captions_ = StartCaptions();
  readCount_ = 0;
  captionsDirty_ = true;
  if (!flushTimer_.isActive()) flushTimer_.start();
}

void SensorListModel::MarkDirty(int row) {
  // isDirty_ keeps a row from entering dirty_ twice between flushes.
  if (!isDirty_[row]) {
    isDirty_[row] = true;
    dirty_.push_back(row);
  }
  // Single-shot and not restarted while running, so it fires FlushIntervalMs after the first
  // unflushed change: changes at 0, 30 and 60 ms are shown at 50 and at 110 ms.
  if (!flushTimer_.isActive()) flushTimer_.start();
}

void SensorListModel::Flush() {
  // Stopped because Flush may also be called directly before the timer fires.
  flushTimer_.stop();
  if (!dirty_.empty()) {
    // No reading since the last flush shows aged texts in place. A reading with a stale order, or
    // more than BulkFlushRows rows, re-sorts the whole list once; otherwise rows are placed one by
    // one. For example, 30 rows after a reading go at once and 5 go row by row.
    if (!sortPending_) {
      FlushAgedInPlace();
    } else if (orderStale_ || dirty_.size() > static_cast<std::size_t>(BulkFlushRows)) {
      FlushAtOnce();
    } else {
      FlushRowByRow();
    }
  }
  dirty_.clear();
  sortPending_ = false;
  if (!captionsDirty_) return;
  captionsDirty_ = false;
  // Updated together with the captions, so the proxy's Count caption, which reads it, matches the
  // header shown.
  shownReadCount_ = readCount_;
  for (int c = 0; c < SensorColumnCount; ++c) {
    // Only captions that differ are announced.
    if (shownCaptions_[c] == captions_[c]) continue;
    shownCaptions_[c] = captions_[c];
    emit headerDataChanged(Qt::Horizontal, c, c);
  }
}

// Each row is exposed and announced before the next one changes: the proxy places a
// row by binary search over rows it believes are in order. The range covers every
// column, or a change of the tie-breaking column alone would not re-sort.
void SensorListModel::FlushRowByRow() {
  for (int r : dirty_) {
    // Cleared as the row is shown, so a later change queues it again.
    isDirty_[r] = false;
    shown_[r] = latest_[r];
    emit dataChanged(index(r, 0), index(r, SensorColumnCount - 1), {Qt::DisplayRole, Qt::DecorationRole});
  }
}

// Many rows: expose them all inside one layout change, after which the proxy sorts
// the whole list once.
void SensorListModel::FlushAtOnce() {
  emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
  for (int r : dirty_) {
    isDirty_[r] = false;
    shown_[r] = latest_[r];
  }
  // The whole list is sorted again, which takes in any aged values shown in place.
  orderStale_ = false;
  emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

// Ageing alone: new Run Avg and Age texts where the rows stand. The announced range
// leaves out the sort proxy's column, so that it places no row anew.
void SensorListModel::FlushAgedInPlace() {
  // Span of changed rows: dirty rows 7, 2 and 5 announce rows 2 to 7, including the untouched 3, 4
  // and 6. dirty_ is not empty here, so first never exceeds last.
  int first = rowCount();
  int last = -1;
  for (int r : dirty_) {
    isDirty_[r] = false;
    shown_[r] = latest_[r];
    first = std::min(first, r);
    last = std::max(last, r);
  }
  // The order no longer matches the shown Run Avg and Age values until a full re-sort.
  orderStale_ = true;
  emit dataChanged(index(first, ColumnIndex(SensorColumn::RunningAverage)), index(last, ColumnIndex(SensorColumn::Age)),
                   {Qt::DisplayRole});
}

}  // namespace traffic
