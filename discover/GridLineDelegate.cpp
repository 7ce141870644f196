/*
 * Paints each cell in the style's own way, then adds a light grey line along its right and bottom
 * edges.
 */
#include "discover/GridLineDelegate.h"

#include <QPainter>

namespace discover {

namespace {

const QColor GridColor(0xd0, 0xd0, 0xd0);

}  // namespace

void GridLineDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  QStyledItemDelegate::paint(painter, option, index);
  const QRect cell = option.rect;
  // save and restore keep the grey pen from reaching any later painting.
  painter->save();
  painter->setPen(GridColor);
  painter->drawLine(cell.topRight(), cell.bottomRight());
  painter->drawLine(cell.bottomLeft(), cell.bottomRight());
  painter->restore();
}

}  // namespace discover
