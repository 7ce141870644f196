/*
 * Changes to rows under any collapsed node are skipped; all others go to the plain tree view.
 */
#include "traffic/NodeTreeView.h"

namespace traffic {

NodeTreeView::NodeTreeView(QWidget* parent) : QTreeView(parent) {}

void NodeTreeView::dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight, const QList<int>& roles) {
  // Walks up from the changed range's parent to the root, so one collapsed ancestor is enough to
  // drop the change.
  for (QModelIndex above = topLeft.parent(); above.isValid(); above = above.parent()) {
    if (!isExpanded(above)) return;
  }
  QTreeView::dataChanged(topLeft, bottomRight, roles);
}

}  // namespace traffic
