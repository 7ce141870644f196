#pragma once
// "Coverage": which entry points and repeaters each sensor was heard through in the
// last 10 minutes, one tab each, sortable, the sensors on a single path tinted. While
// shown it follows the traffic, at most once a second; File > Export CSV writes it.
#include <QMainWindow>
#include <memory>
#include <string>

#include "traffic/core/Coverage.h"
#include "traffic/core/TrafficModel.h"
#include "toolkit/Clock.h"

class QLabel;
class QTabWidget;
class QTableView;
class QTimer;

namespace traffic {

class CoverageModel;
class ErrorReporter;

class CoverageWindow : public QMainWindow {
  Q_OBJECT
 public:
  static constexpr int RefreshIntervalMs = 1000;
  static constexpr const char* HelpContext = "coverage";

  CoverageWindow(const TrafficModel& model, const toolkit::Clock& clock, ErrorReporter& errors,
                 QWidget* parent = nullptr);

  // Computes the matrix afresh at the clock's now and shows it.
  void Refresh();
  // The matrix as shown last, as comma-separated text, into path; throws toolkit::Error
  // naming the file when it cannot be written.
  void ExportCsv(const std::string& path) const;

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  QTableView* BuildMatrix(CoverageModel* source, const char* name);
  void BuildMenu();
  void AskAndExport();

  const TrafficModel& model_;
  const toolkit::Clock& clock_;
  ErrorReporter& errors_;
  std::shared_ptr<const CoverageMatrix> shown_;
  CoverageModel* entries_ = nullptr;
  CoverageModel* repeaters_ = nullptr;
  QTabWidget* tabs_ = nullptr;
  QLabel* summary_ = nullptr;
  QTimer* refreshTimer_ = nullptr;
};

}  // namespace traffic
