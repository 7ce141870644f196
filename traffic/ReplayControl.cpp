/*
 * Owns at most one ReplayPlayer at a time and wires it to the replay bar both ways: the bar's
 * choices go to the player, and the player's position, end, failure and skipped lines come back to
 * the bar and as log lines. Open first closes any player already open. The bar's slots and the
 * position and end slots ignore calls while none is open.
 */
#include "traffic/ReplayControl.h"

#include <utility>

#include "traffic/Latin1Text.h"
#include "traffic/ReplayBar.h"
#include "traffic/capture/ReplayPlayer.h"

namespace traffic {

ReplayControl::ReplayControl(ReplayBar& bar, QObject* parent) : QObject(parent), bar_(bar) {
  connect(&bar_, &ReplayBar::speedChosen, this, [this](double speed) {
    if (player_) player_->SetSpeed(speed);
  });
  connect(&bar_, &ReplayBar::pauseToggled, this, &ReplayControl::SetPaused);
  connect(&bar_, &ReplayBar::closeRequested, this, &ReplayControl::closeRequested);
}

ReplayPlayer& ReplayControl::Open(std::unique_ptr<ReplayPlayer> player) {
  // Closing first keeps a single player; ownership leaves the unique_ptr and passes to this object
  // as Qt parent.
  Close();
  player_ = player.release();
  player_->setParent(this);
  player_->setObjectName("replayPlayer");
  connect(player_, &ReplayPlayer::recordSkipped, this, &ReplayControl::ReportSkipped);
  connect(player_, &ReplayPlayer::positionChanged, this, &ReplayControl::ShowPosition);
  connect(player_, &ReplayPlayer::finished, this, &ReplayControl::ShowEnded);
  connect(player_, &ReplayPlayer::failed, this, &ReplayControl::ShowFailure);
  bar_.ShowCapture(QString::fromLocal8Bit(player_->Path().c_str()), player_->Speed());
  bar_.setVisible(true);
  return *player_;
}

bool ReplayControl::Close() {
  // Cleared first, so that slots checking player_ ignore anything the stopping player still sends.
  ReplayPlayer* player = std::exchange(player_, nullptr);
  if (!player) return false;
  player->Pause();
  // It may be inside its own signal: it stops reporting now and goes afterwards.
  player->disconnect();
  player->setParent(nullptr);
  player->deleteLater();
  bar_.setVisible(false);
  return true;
}

void ReplayControl::SetExpiryPeriod(int milliseconds) {
  if (player_) player_->SetExpiryPeriod(milliseconds);
}

void ReplayControl::SetPaused(bool paused) {
  if (!player_) return;
  if (paused) {
    player_->Pause();
  } else {
    player_->Play();
  }
}

void ReplayControl::ShowPosition() {
  if (player_) bar_.ShowPosition(player_->Position(), player_->Started(), player_->Fraction());
}

void ReplayControl::ShowEnded() {
  // Needed because the log line reads the player's count of played records.
  if (!player_) return;
  bar_.ShowEnded();
  emit logLine("Replay ended: " + std::to_string(player_->RecordsPlayed()) + " lines");
}

void ReplayControl::ShowFailure(const QString& message) {
  bar_.ShowEnded(message);
  emit failed(message);
}

void ReplayControl::ReportSkipped(qint64 lineNumber, const QString& problem) {
  // The problem goes to the log as 8-bit text, with the capture's line number.
  emit logLine("Capture line " + std::to_string(lineNumber) + " skipped: " + FromLatin1(problem));
}

}  // namespace traffic
