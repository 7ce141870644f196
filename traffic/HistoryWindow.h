#pragma once
// "Sensor History": every held reading of one sensor, newest first, with its gap to
// the next newer one, and a plot of the receptions over time below the rows. While
// open it follows the sensor, filling itself again at most once a second.
#include <QDialog>
#include <cstdint>

#include "traffic/core/HistoryRows.h"
#include "traffic/core/TrafficModel.h"
#include "toolkit/Clock.h"
#include "toolkit/DateTime.h"

class QLabel;
class QStatusBar;
class QTimer;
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
  static constexpr int RefreshIntervalMs = 1000;

  // Without a clock the window shows what it was filled with and does not follow.
  explicit HistoryWindow(const toolkit::Clock* clock = nullptr, QWidget* parent = nullptr);

  // Fills the header and the rows; nullptr leaves the window as it is. The plot marks
  // the receptions isDuplicate calls duplicates (none without it). While shown, the
  // window follows this sensor of model.
  void ShowHistory(const TrafficModel& model, const SensorRecord* sensor, toolkit::DateTime now,
                   const DuplicatePredicate& isDuplicate = {});
  // Brings rows and plot up to date with the followed sensor: all of them when a
  // reception arrived or expired, else only the top row's gap.
  void Refresh();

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
  void Fill(const SensorRecord& sensor, toolkit::DateTime now);
  void ShowPlot(const SensorRecord& sensor);
  void ClearRows();

  const toolkit::Clock* clock_;
  // The followed sensor, found again by its serial number (Clear All renumbers).
  const TrafficModel* model_ = nullptr;
  int64_t followedSerial_ = 0;
  DuplicatePredicate isDuplicate_;
  HistoryStamp stamp_{};
  QTimer* refreshTimer_ = nullptr;
  QStatusBar* statusBar_ = nullptr;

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
