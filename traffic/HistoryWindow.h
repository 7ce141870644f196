#pragma once
// "Sensor History": every held reading of one sensor, newest first, with its gap to
// the next newer one, and a plot of the receptions over time below the rows.
#include <QDialog>

#include "traffic/core/HistoryRows.h"
#include "traffic/core/TrafficModel.h"
#include "toolkit/DateTime.h"

class QLabel;
class QLineEdit;
class QTreeWidget;
class QChart;
class QChartView;
class QScatterSeries;
class QLineSeries;

namespace traffic {

class HistoryWindow : public QDialog {
  Q_OBJECT

 public:
  static constexpr int HelpContext = 11;

  explicit HistoryWindow(QWidget* parent = nullptr);

  // Fills the header and the rows; nullptr leaves the window as it is. The plot marks
  // the receptions isDuplicate calls duplicates (none without it).
  void ShowHistory(const TrafficModel& model, const SensorRecord* sensor, toolkit::DateTime now,
                   const DuplicatePredicate& isDuplicate = {});

  // Points of the plot (x: milliseconds since the epoch, y: gap in seconds).
  QLineSeries* GapSeries() const { return gapSeries_; }
  QScatterSeries* DuplicateSeries() const { return dupSeries_; }

 protected:
  void hideEvent(QHideEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void BuildHeader();
  void BuildList();
  void BuildChart();
  void ShowPlot(const TrafficModel& model, const SensorRecord& sensor,
                const DuplicatePredicate& isDuplicate);
  void ClearRows();

  QLineEdit* sensorName_ = nullptr;
  QLineEdit* serialNumber_ = nullptr;
  QLineEdit* kind_ = nullptr;
  QLabel* locator_ = nullptr;
  QTreeWidget* receptions_ = nullptr;
  QChartView* plot_ = nullptr;
  QChart* chart_ = nullptr;
  QLineSeries* gapSeries_ = nullptr;
  QScatterSeries* dupSeries_ = nullptr;
};

}  // namespace traffic
