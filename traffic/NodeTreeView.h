#pragma once
// The device tree's view. Under a flood the tree's model announces thousands of changed
// figure rows per flush, nearly all of them under collapsed nodes; the plain tree view
// looks each one up among all its expanded rows. Rows under a collapsed node are not
// on screen and hold nothing the view keeps, so their changes are passed over here.
#include <QTreeView>

namespace traffic {

class NodeTreeView : public QTreeView {
  Q_OBJECT
 public:
  explicit NodeTreeView(QWidget* parent = nullptr);

 protected:
  void dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                   const QList<int>& roles = QList<int>()) override;
};

}  // namespace traffic
