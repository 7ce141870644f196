#pragma once
// Draws the device list's grid lines around each cell on top of the style's own item
// painting, so that the selection keeps the style's highlight and stays readable (a
// style sheet for the lines would replace the highlight with its own plain colours).
#include <QStyledItemDelegate>

namespace discover {

class GridLineDelegate : public QStyledItemDelegate {
  Q_OBJECT
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

}  // namespace discover
