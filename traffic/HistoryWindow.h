#pragma once
// "Sensor History": every held reading of one sensor, newest first, with its gap to
// the next newer one, and a plot of the receptions over time below the rows.
#include <QDialog>
#include <functional>

#include "traffic/core/TrafficModel.h"
#include "toolkit/DateTime.h"

class QLabel;
class QLineEdit;
class QStatusBar;
class QTreeWidget;
class QChart;
class QChartView;
class QScatterSeries;
class QLineSeries;

namespace traffic {

class HistoryWindow : public QDialog {
  Q_OBJECT

 public:
  // Older and newer reception index -> whether the newer one is a duplicate.
  using DuplicateTest = std::function<bool(int32_t older, int32_t newer)>;

  static constexpr int HelpContext = 11;

  explicit HistoryWindow(QWidget* parent = nullptr);

  // Fills the header and appends the rows; nullptr leaves the window as it is.
  void ShowHistory(const TrafficModel& model, const SensorRecord* sensor, toolkit::DateTime now);
  // Marks duplicates in the plot; without it no reception is marked.
  void SetDuplicateTest(DuplicateTest test) { isDuplicate_ = std::move(test); }

  QLineEdit* edtSen;
  QLineEdit* edtSerNo;
  QLineEdit* edtKind;
  QLabel* lblLoc;
  QTreeWidget* lvHist;
  QChartView* chvHist;
  QStatusBar* StatusBar1;

  // Points of the plot (x: milliseconds since the epoch, y: gap in seconds).
  QLineSeries* GapSeries() const { return gapSeries_; }
  QScatterSeries* DuplicateSeries() const { return dupSeries_; }

 protected:
  void hideEvent(QHideEvent* event) override;  // FormHide
  void showEvent(QShowEvent* event) override;

 private:
  void BuildHeader();
  void BuildList();
  void BuildChart();
  void ShowPlot(const TrafficModel& model, const SensorRecord& sensor);
  void ClearRows();

  DuplicateTest isDuplicate_;
  QChart* chart_ = nullptr;
  QLineSeries* gapSeries_ = nullptr;
  QScatterSeries* dupSeries_ = nullptr;
};

}  // namespace traffic
