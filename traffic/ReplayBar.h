#pragma once
// The bar a replay shows above the sensor list: the speed, pause, where the replay
// stands (recorded time and how much of the file is played) and closing the capture.
#include <QToolBar>

#include "toolkit/DateTime.h"

class QAction;
class QComboBox;
class QLabel;
class QProgressBar;

namespace traffic {

class ReplayBar : public QToolBar {
  Q_OBJECT
 public:
  // Speeds offered, as times the recorded pace; 0 = as fast as possible.
  static constexpr double Speeds[] = {1, 10, 100, 0};

  explicit ReplayBar(QWidget* parent = nullptr);

  // A new replay: its file, playing at speed.
  void ShowCapture(const QString& path, double speed);
  void ShowPosition(toolkit::DateTime recorded, bool started, double fraction);
  void ShowPaused(bool paused);
  // The end was played (or the file failed: then with its reason).
  void ShowEnded(const QString& why = QString());

 signals:
  void speedChosen(double speed);
  void pauseToggled(bool paused);
  void closeRequested();

 private:
  QComboBox* speed_;
  QAction* pause_;
  QProgressBar* position_;
  QLabel* time_;
};

}  // namespace traffic
