/*
 * Shows the devices in a flat, single-selection, read-only tree with six fixed columns. Each row
 * keeps the index of its record in the DeviceList under RecordRole in column 0. RowOf,
 * SelectedIndex and ShowSilence find records through that index rather than the row position, so
 * sorting the rows does not break the link. AddRow fills every column, UpdateRow rewrites only the
 * reply columns, and ShowSilence greys the rows that have gone quiet.
 */
#include "discover/DeviceTable.h"

#include <QHeaderView>

#include "discover/GridLineDelegate.h"
#include "discover/Latin1.h"
#include "discover/core/DeviceTexts.h"
#include "toolkit/Text.h"

namespace discover {

namespace {

const char* const ColumnTitles[DeviceTable::ColumnCount] = {"Type",       "Name",       "Serial No",
                                                            "IP Address", "Reply From", "Last Seen"};
// Pixel widths, in the order of ColumnTitles.
constexpr int ColumnWidths[DeviceTable::ColumnCount] = {38, 150, 125, 100, 100, 70};
constexpr int RecordRole = Qt::UserRole;
const char* const TimeOfDay = "hh:nn:ss";

int Col(DeviceTable::Column column) { return static_cast<int>(column); }

// Rows compare by the clicked column's text, letters a..z folded, then by code.
class DeviceItem : public QTreeWidgetItem {
 public:
  using QTreeWidgetItem::QTreeWidgetItem;
  // A row not yet in a tree compares by column 0; texts are compared as Latin-1 bytes.
  bool operator<(const QTreeWidgetItem& other) const override {
    const int column = treeWidget() ? treeWidget()->sortColumn() : 0;
    return toolkit::CompareTextAscii(text(column).toLatin1().toStdString(),
                                     other.text(column).toLatin1().toStdString()) < 0;
  }
};

QString Field(const char* field, std::size_t width) { return Latin1(toolkit::FieldText(field, width)); }

}  // namespace

DeviceTable::DeviceTable(QWidget* parent) : QTreeWidget(parent) {
  setColumnCount(ColumnCount);
  QStringList titles;
  for (const char* title : ColumnTitles) titles << title;
  setHeaderLabels(titles);
  for (int c = 0; c < ColumnCount; ++c) setColumnWidth(c, ColumnWidths[c]);
  setRootIsDecorated(false);
  setUniformRowHeights(true);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  // Qt's own sorting stays off, so new rows append in arrival order and are sorted only when
  // SortByColumn is called; clickable headers still emit sectionClicked.
  setSortingEnabled(false);
  header()->setSectionsClickable(true);
  setItemDelegate(new GridLineDelegate(this));
}

void DeviceTable::AddRow(std::size_t index, const DeviceRecord& record, toolkit::DateTime seen) {
  QStringList texts;
  for (const std::string& text : DeviceRowTexts(record)) texts << Latin1(text);
  auto* row = new DeviceItem(texts);
  // Stored as qulonglong because QVariant has no size_t; IndexOf reads it back.
  row->setData(0, RecordRole, static_cast<qulonglong>(index));
  ShowReply(row, record, seen);
  addTopLevelItem(row);
}

void DeviceTable::UpdateRow(std::size_t index, const DeviceRecord& record, toolkit::DateTime seen) {
  // An index with no row leaves the table unchanged.
  if (QTreeWidgetItem* row = RowOf(index)) ShowReply(row, record, seen);
}

void DeviceTable::ShowReply(QTreeWidgetItem* row, const DeviceRecord& record, toolkit::DateTime seen) {
  const QString from = Field(record.RemoteIpAddress, AddressWidth);
  row->setText(Col(Column::ReplyFrom), from);
  // A record never seen shows an empty time rather than a formatted NeverTime.
  row->setText(Col(Column::LastSeen),
               seen == toolkit::NeverTime ? QString() : Latin1(toolkit::FormatDateTime(TimeOfDay, seen)));
  // The commands go to the reply's sender: a device that reports another address is
  // set up for another network, the usual reason to look for it.
  QString mismatch;
  if (ReplySourceDiffers(record))
    mismatch = "The device reports " + Field(record.IpAddress, AddressWidth) + ", but its reply came from " + from +
               ". The commands go to " + from + ".";
  row->setIcon(Col(Column::ReplyFrom),
               mismatch.isEmpty() ? QIcon() : style()->standardIcon(QStyle::SP_MessageBoxWarning));
  row->setToolTip(Col(Column::ReplyFrom), mismatch);
  row->setToolTip(Col(Column::IpAddress), mismatch);
}

void DeviceTable::ShowSilence(const DeviceList& devices, toolkit::DateTime now, int requestPeriodMs) {
  const QColor grey = palette().color(QPalette::Disabled, QPalette::Text);
  for (int i = 0; i < topLevelItemCount(); ++i) {
    QTreeWidgetItem* row = topLevelItem(i);
    const std::optional<std::size_t> index = IndexOf(row);
    // Rows whose index lies outside the list are left as they are.
    if (!index || *index >= devices.Count()) continue;
    const toolkit::DateTime seen = devices.LastSeen(*index);
    const bool silent = IsSilent(seen, now, requestPeriodMs);
    const QVariant foreground = silent ? QVariant(QBrush(grey)) : QVariant();
    // Rows already showing the right state are skipped, so each periodic call rewrites only the
    // rows that changed.
    if (row->data(0, Qt::ForegroundRole) == foreground) continue;
    for (int c = 0; c < ColumnCount; ++c) row->setData(c, Qt::ForegroundRole, foreground);
    // The tooltip is cleared once the device replies again.
    row->setToolTip(Col(Column::LastSeen),
                    silent ? "No reply since " + Latin1(toolkit::FormatDateTime(TimeOfDay, seen)) : QString());
  }
}

std::optional<std::size_t> DeviceTable::SelectedIndex() const {
  const QList<QTreeWidgetItem*> selected = selectedItems();
  // Single selection, so the first selected item is the only one.
  return selected.isEmpty() ? std::nullopt : IndexOf(selected.first());
}

void DeviceTable::SortByColumn(int column) { sortItems(column, Qt::AscendingOrder); }

QTreeWidgetItem* DeviceTable::RowOf(std::size_t index) const {
  // A linear search over the rows, because sorting moves rows away from their insertion order.
  for (int i = 0; i < topLevelItemCount(); ++i)
    if (IndexOf(topLevelItem(i)) == index) return topLevelItem(i);
  return nullptr;
}

std::optional<std::size_t> DeviceTable::IndexOf(const QTreeWidgetItem* row) {
  if (!row) return std::nullopt;
  bool ok = false;
  // ok is false when the row has no stored index, and the row then counts as having no record.
  const qulonglong index = row->data(0, RecordRole).toULongLong(&ok);
  if (!ok) return std::nullopt;
  return static_cast<std::size_t>(index);
}

}  // namespace discover
