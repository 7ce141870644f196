#pragma once
// The device list's rows: one per stored device record, found through the record's
// index, never through the row's position. Type, Name, Serial No and IP Address keep the
// texts of the first reply; Reply From and Last Seen follow every reply. A row whose
// reported address is not the one its reply came from is marked; a row whose device has
// been silent for a while is greyed.
#include <QTreeWidget>
#include <cstddef>
#include <optional>

#include "discover/core/DeviceList.h"
#include "discover/core/DeviceRecord.h"
#include "toolkit/DateTime.h"

namespace discover {

class DeviceTable : public QTreeWidget {
  Q_OBJECT
 public:
  enum class Column { Type, Name, SerialNo, IpAddress, ReplyFrom, LastSeen };
  static constexpr int ColumnCount = 6;

  explicit DeviceTable(QWidget* parent = nullptr);

  // A row for the record stored at index.
  void AddRow(std::size_t index, const DeviceRecord& record, toolkit::DateTime seen);
  // A later reply of the device whose record is stored at index.
  void UpdateRow(std::size_t index, const DeviceRecord& record, toolkit::DateTime seen);
  // The stored record's index of the selected row; none without a selection.
  [[nodiscard]] std::optional<std::size_t> SelectedIndex() const;
  // Greys the rows whose device has not answered for SilentPeriods request periods.
  void ShowSilence(const DeviceList& devices, toolkit::DateTime now, int requestPeriodMs);
  // Ascending by the column's text, letters a..z folded; rows added later are appended.
  void SortByColumn(int column);

 private:
  QTreeWidgetItem* RowOf(std::size_t index) const;
  void ShowReply(QTreeWidgetItem* row, const DeviceRecord& record, toolkit::DateTime seen);
  static std::optional<std::size_t> IndexOf(const QTreeWidgetItem* row);
};

}  // namespace discover
