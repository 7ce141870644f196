#pragma once
// "Rates": readings per minute of every entry point and every repeater over the last
// hour, one line each over the whole minutes, the running minute's count so far in the
// legend; brought up to date once a second while the window is open. The counts are the
// core's; this window only draws them.
#include <QDialog>
#include <cstdint>
#include <vector>

#include "toolkit/Clock.h"
#include "traffic/core/ReceptionRates.h"
#include "traffic/core/TrafficModel.h"

class QChart;
class QChartView;
class QLineSeries;
class QTimer;

namespace traffic {

class RatesWindow : public QDialog {
  Q_OBJECT

 public:
  static constexpr const char* HelpContext = "rates";
  static constexpr int RefreshIntervalMs = 1000;

  RatesWindow(const TrafficModel& model, const ReceptionRates& rates, const toolkit::Clock& clock,
              QWidget* parent = nullptr);

  // Draws the hour up to the clock's now.
  void Refresh();

  // The lines drawn, in table order (the repeaters' last one: those heard directly).
  const std::vector<QLineSeries*>& EntryLines() const { return entryLines_; }
  const std::vector<QLineSeries*>& RepeaterLines() const { return repeaterLines_; }

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  struct Plot {
    QChartView* View;
    QChart* Chart;
  };
  static Plot BuildPlot(const char* title, const char* name);
  // Keeps `count` lines in the plot, named by name(i), drawn from counts(i).
  template <typename Name, typename Counts>
  void Draw(const Plot& plot, std::vector<QLineSeries*>& lines, int count, Name name, Counts counts,
            const std::vector<qreal>& times, toolkit::DateTime first, toolkit::DateTime last);

  const TrafficModel& model_;
  const ReceptionRates& rates_;
  const toolkit::Clock& clock_;
  QTimer* refreshTimer_ = nullptr;
  Plot entries_{};
  Plot repeaters_{};
  std::vector<QLineSeries*> entryLines_;
  std::vector<QLineSeries*> repeaterLines_;
};

}  // namespace traffic
