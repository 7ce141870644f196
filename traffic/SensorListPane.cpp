/*
 * Stacks the Find box above the given list with no outer margins; the list takes all spare height,
 * and the layout reparents both into the pane.
 */
#include "traffic/SensorListPane.h"

#include <QTreeView>
#include <QVBoxLayout>

#include "traffic/FindBox.h"

namespace traffic {

SensorListPane::SensorListPane(QTreeView* list, QWidget* parent) : QWidget(parent), find_(new FindBox) {
  setObjectName("sensorListPane");
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(2);
  layout->addWidget(find_);
  layout->addWidget(list, 1);
}

}  // namespace traffic
