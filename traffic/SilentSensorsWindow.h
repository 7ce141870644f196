#pragma once
// "Silent Sensors": the sensors the silence alarm holds silent, with when each was last
// heard and how long it is overdue. Not modal; while shown it follows every tick.
#include <QDialog>

#include "toolkit/Clock.h"
#include "traffic/core/SilenceDetector.h"
#include "traffic/core/TrafficModel.h"

class QLabel;
class QSortFilterProxyModel;
class QTreeView;

namespace traffic {

class SilentSensorsModel;

class SilentSensorsWindow : public QDialog {
  Q_OBJECT
 public:
  static constexpr const char* HelpContext = "silent-sensors";

  SilentSensorsWindow(const SilenceDetector& silence, const TrafficModel& model, const toolkit::Clock& clock,
                      QWidget* parent = nullptr);

  // Brings the rows up to date; nothing while hidden.
  void Refresh();

 signals:
  // A row was double-clicked.
  void sensorChosen(uint16_t sensor);

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  const SilenceDetector& silence_;
  const TrafficModel& model_;
  const toolkit::Clock& clock_;
  QLabel* summary_;
  SilentSensorsModel* rows_;
  QSortFilterProxyModel* order_;
  QTreeView* list_;
};

}  // namespace traffic
