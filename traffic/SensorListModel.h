#pragma once
// The sensor list as model/view: one row per sensor in the order added (a sort proxy
// applies the list's two-key comparison), and repaints coalesced to one
// flush per FlushIntervalMs. Each row keeps the values on display apart from the
// latest ones, so the proxy always sorts over values it has been told about.
#include <QAbstractTableModel>
#include <QIcon>
#include <QTimer>
#include <array>
#include <vector>

#include "traffic/core/SensorRows.h"

namespace traffic {

class SensorListModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  static constexpr int FlushIntervalMs = 50;
  // Above this many changed rows one re-sort of the whole list is cheaper than
  // placing the rows one by one.
  static constexpr int BulkFlushRows = 24;
  static constexpr int SensorRole = Qt::UserRole;

  explicit SensorListModel(QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

  // Appends a row shown at once; returns its row number.
  int AddRow(const SensorRow& row);
  // The row's latest values after a reading; they are shown, and the list re-sorted, at
  // the next flush.
  void SetRow(int row, const SensorRow& values);
  // The row's values after the ageing tick; shown at the next flush, which re-sorts the
  // list only while ageing does (sorted by Run Avg) or a reading came too.
  void AgeRow(int row, const SensorRow& values);
  // Whether the ageing tick re-sorts the list: only while it is sorted by Run Avg.
  void SetAgeingSorts(bool sorts) { ageingSorts_ = sorts; }
  // Latest values of a row (what SetRow stored last).
  const SensorRow& LatestRow(int row) const { return latest_[row]; }
  // Values on display, which the sort uses.
  const SensorRow& ShownRow(int row) const { return shown_[row]; }
  // Row of a sensor, -1 when it has none.
  int RowOfSensor(uint16_t sensor) const;
  // Header caption of a column, shown at the next flush.
  void SetCaption(SensorColumn column, const std::string& caption);
  // "Count (n)" with the number of held readings, shown at the next flush.
  void SetReadCount(uint32_t readCount);
  // The held readings the Count caption shows.
  uint32_t ShownReadCount() const { return shownReadCount_; }
  // Marks a row's sensor silent (coloured, an icon in the Age cell) or heard again, at
  // once; the order does not change.
  void SetSilent(int row, bool silent);
  bool IsSilent(int row) const { return row >= 0 && row < rowCount() && silent_[row]; }
  // Removes every row; captions stay.
  void Clear();
  // The captions as at start ("Sensor", "Count"), shown at the next flush.
  void ResetCaptions();
  // Shows every pending change now.
  void Flush();
  bool HasPending() const { return !dirty_.empty() || captionsDirty_; }

 private:
  void MarkDirty(int row);
  void FlushRowByRow();
  void FlushAtOnce();
  void FlushAgedInPlace();

  std::vector<SensorRow> shown_;
  std::vector<SensorRow> latest_;
  std::vector<bool> isDirty_;
  std::vector<int> dirty_;
  std::vector<int> rowOfSensor_;
  std::vector<bool> silent_;
  uint32_t readCount_ = 0;
  uint32_t shownReadCount_ = 0;
  std::array<QString, SensorColumnCount> captions_;
  std::array<QString, SensorColumnCount> shownCaptions_;
  bool captionsDirty_ = false;
  bool sortPending_ = false;  // a reading changed a row since the last flush
  bool ageingSorts_ = false;
  // Aged values are on display that the order has not been sorted by: the next re-sort
  // takes the whole list, as placing single rows needs the others in order.
  bool orderStale_ = false;
  QTimer flushTimer_;
  QIcon markIcon_;
  QIcon noMarkIcon_;  // keeps every caption at the same indent
  QIcon silentIcon_;
};

// The mark image of the sensor list (16 x 16), and a blank one of the same size.
QIcon MarkIcon();
QIcon NoMarkIcon();
// The silent sensor's image (16 x 16) and the colour of its row.
QIcon SilentIcon();
QColor SilentRowColor();

}  // namespace traffic
