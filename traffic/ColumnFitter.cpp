#include "traffic/ColumnFitter.h"

#include <QHeaderView>
#include <QStyle>
#include <QTreeView>
#include <algorithm>

namespace traffic {

ColumnFitter::ColumnFitter(QTreeView* view, std::vector<int> designedWidths, QObject* parent)
    : QObject(parent), view_(view), designed_(std::move(designedWidths)) {
  fitTimer_.setSingleShot(true);
  fitTimer_.setInterval(FitDelayMs);
  connect(&fitTimer_, &QTimer::timeout, this, &ColumnFitter::Fit);
  QAbstractItemModel* model = view_->model();
  connect(model, &QAbstractItemModel::rowsInserted, this, &ColumnFitter::Schedule);
  connect(model, &QAbstractItemModel::modelReset, this, &ColumnFitter::Schedule);
  connect(model, &QAbstractItemModel::headerDataChanged, this, &ColumnFitter::Schedule);
  connect(view_->header(), &QHeaderView::sectionResized, this, &ColumnFitter::OnSectionResized);
  connect(view_->header(), &QHeaderView::sortIndicatorChanged, this, &ColumnFitter::Schedule);
  for (int c = 0; c < static_cast<int>(designed_.size()); ++c) Resize(c, designed_[c]);
  Schedule();
}

void ColumnFitter::Keep(const std::vector<int>& widths) {
  if (widths.size() != designed_.size()) return;
  fitting_ = false;
  fitTimer_.stop();
  for (int c = 0; c < static_cast<int>(widths.size()); ++c) Resize(c, widths[c]);
}

std::vector<int> ColumnFitter::Widths() const {
  std::vector<int> widths;
  for (int c = 0; c < static_cast<int>(designed_.size()); ++c) widths.push_back(view_->columnWidth(c));
  return widths;
}

void ColumnFitter::Fit() {
  if (!fitting_) return;
  const int last = static_cast<int>(designed_.size()) - 1;
  // Public as QAbstractItemView's; the tree view's own reading of it.
  const QAbstractItemView* view = view_;
  for (int c = 0; c < last; ++c) {
    const int contents = std::max({designed_[c], view->sizeHintForColumn(c), CaptionWidth(c)});
    if (contents > view_->columnWidth(c)) Resize(c, contents);
  }
}

// The header's own hint leaves room for a sort arrow in every column; only the sorted
// one shows it, and the room would push the last columns out of a narrow list.
int ColumnFitter::CaptionWidth(int column) const {
  const QHeaderView* header = view_->header();
  if (header->isSortIndicatorShown() && header->sortIndicatorSection() == column)
    return header->sectionSizeHint(column);
  const QString caption = view_->model()->headerData(column, Qt::Horizontal).toString();
  const int margin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
  return header->fontMetrics().horizontalAdvance(caption) + 3 * margin;
}

void ColumnFitter::Schedule() {
  if (fitting_ && !fitTimer_.isActive()) fitTimer_.start();
}

void ColumnFitter::OnSectionResized(int column, int, int) {
  // The stretched last column follows the window, not the user.
  if (resizing_ || column >= static_cast<int>(designed_.size()) - 1) return;
  fitting_ = false;
  fitTimer_.stop();
}

void ColumnFitter::Resize(int column, int width) {
  resizing_ = true;
  view_->setColumnWidth(column, width);
  resizing_ = false;
}

}  // namespace traffic
