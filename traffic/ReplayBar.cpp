/*
 * Builds the replay toolbar and turns its controls into three signals for whoever steers the
 * player; the Show methods put the player's state back on the controls without raising those
 * signals. A new capture resets the bar, positions then fill it, and an end or failure freezes it
 * with a note.
 */
#include "traffic/ReplayBar.h"

#include <QAction>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <iterator>

#include "traffic/Latin1Text.h"

namespace traffic {

namespace {
constexpr int PositionSteps = 1000;  // tenths of a percent
constexpr int PositionWidth = 160;
constexpr const char* TimePattern = "yyyy-mm-dd hh:nn:ss";

QString SpeedText(double speed) {
  // 0 is the fast entry; any other speed reads as a multiple, so 10 gives "10×".
  return speed == 0 ? QStringLiteral("As fast as possible") : QStringLiteral("%1\u00D7").arg(speed);
}
}  // namespace

ReplayBar::ReplayBar(QWidget* parent)
    : QToolBar(QStringLiteral("Replay"), parent),
      speed_(new QComboBox(this)),
      pause_(new QAction(QStringLiteral("Pause"), this)),
      position_(new QProgressBar(this)),
      time_(new QLabel(this)) {
  setObjectName("replayBar");
  setMovable(false);
  addWidget(new QLabel(QStringLiteral("Replay "), this));
  speed_->setObjectName("replaySpeed");
  for (double speed : Speeds) speed_->addItem(SpeedText(speed), speed);
  addWidget(speed_);
  pause_->setObjectName("replayPauseAction");
  pause_->setCheckable(true);
  addAction(pause_);
  position_->setObjectName("replayPosition");
  position_->setRange(0, PositionSteps);
  position_->setMaximumWidth(PositionWidth);
  addWidget(position_);
  time_->setObjectName("replayTime");
  addWidget(time_);
  QAction* close = addAction(QStringLiteral("Close Capture"));
  close->setObjectName("closeCaptureAction");

  // activated fires only on a user's choice, so ShowCapture setting the index raises no
  // speedChosen.
  connect(speed_, &QComboBox::activated, this,
          [this](int index) { emit speedChosen(speed_->itemData(index).toDouble()); });
  connect(pause_, &QAction::toggled, this, &ReplayBar::pauseToggled);
  connect(close, &QAction::triggered, this, &ReplayBar::closeRequested);
}

void ReplayBar::ShowCapture(const QString& path, double speed) {
  setToolTip(path);
  const int index = speed_->findData(speed);
  // A speed that is not offered falls back to the last entry, as fast as possible: 50 finds no
  // item and selects index 3.
  speed_->setCurrentIndex(index >= 0 ? index : static_cast<int>(std::size(Speeds)) - 1);
  speed_->setEnabled(true);
  pause_->setEnabled(true);
  ShowPaused(false);
  position_->setValue(0);
  time_->setText(QFileInfo(path).fileName());
}

void ReplayBar::ShowPosition(toolkit::DateTime recorded, bool started, double fraction) {
  // Thousandths, truncated: a fraction of 0.4567 sets 456 of 1000. Until playback has started, the
  // label keeps the file name.
  position_->setValue(static_cast<int>(fraction * PositionSteps));
  if (started) time_->setText(Latin1(toolkit::FormatDateTime(TimePattern, recorded)));
}

void ReplayBar::ShowPaused(bool paused) {
  // Blocked so that mirroring the player's state does not come back as pauseToggled and a second
  // command.
  const QSignalBlocker quiet(pause_);
  pause_->setChecked(paused);
}

void ReplayBar::ShowEnded(const QString& why) {
  // A played end fills the bar; a failure leaves it where the file stopped and puts the reason in
  // the tooltip in place of the path.
  position_->setValue(why.isEmpty() ? PositionSteps : position_->value());
  pause_->setEnabled(false);
  speed_->setEnabled(false);
  time_->setText(time_->text() + (why.isEmpty() ? QStringLiteral("  (end)") : QStringLiteral("  (stopped)")));
  setToolTip(why.isEmpty() ? toolTip() : why);
}

}  // namespace traffic
