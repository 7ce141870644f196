#pragma once
// The sensor list with its Find box above it.
#include <QWidget>

class QTreeView;

namespace traffic {

class FindBox;

class SensorListPane : public QWidget {
  Q_OBJECT
 public:
  // Takes the list into the pane.
  explicit SensorListPane(QTreeView* list, QWidget* parent = nullptr);

  FindBox& Find() const { return *find_; }

 private:
  FindBox* find_;
};

}  // namespace traffic
