#pragma once
// The open capture: its player, and the replay bar that shows and steers it (speed,
// pause, where it stands, its end or failure). The window decides what a replay does to
// the tables, the links and the timers; this keeps the player and the bar together.
#include <QObject>
#include <QString>
#include <memory>
#include <string>

namespace traffic {

class ReplayBar;
class ReplayPlayer;

class ReplayControl : public QObject {
  Q_OBJECT
 public:
  explicit ReplayControl(ReplayBar& bar, QObject* parent = nullptr);

  // The open capture's player; nullptr while none is open.
  ReplayPlayer* Player() const { return player_; }
  bool IsOpen() const { return player_ != nullptr; }
  // Takes a player that has not played yet and shows its capture in the bar; it plays
  // when the caller has wired its lines and ticks and calls Play.
  ReplayPlayer& Open(std::unique_ptr<ReplayPlayer> player);
  // Stops the open capture and hides the bar; false when none was open.
  bool Close();
  // As the live expiry timer given a new period.
  void SetExpiryPeriod(int milliseconds);

 signals:
  void logLine(const std::string& text);
  // The file could not be read further; the bar shows why.
  void failed(const QString& message);
  // The bar's close button.
  void closeRequested();

 private:
  void SetPaused(bool paused);
  void ShowPosition();
  void ShowEnded();
  void ShowFailure(const QString& message);
  void ReportSkipped(qint64 lineNumber, const QString& problem);

  ReplayBar& bar_;
  ReplayPlayer* player_ = nullptr;  // while a capture is open
};

}  // namespace traffic
