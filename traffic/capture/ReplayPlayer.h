#pragma once
// Plays a capture on the event loop: at a multiple of the recorded pace, or as fast as
// possible in slices that leave the loop free for input, repaints and signals between
// them. Each record's line and each tick a live run's timers would have given come
// out as signals, with the replay clock at their recorded time.
#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>
#include <cstdint>
#include <memory>
#include <string>

#include "toolkit/DateTime.h"
#include "traffic/core/Decoder.h"
#include "traffic/core/Replayer.h"

namespace traffic {

class CaptureReader;
class ReplayClock;

class ReplayPlayer : public QObject, private ReplayTarget {
  Q_OBJECT
 public:
  static constexpr double AsFastAsPossible = 0;
  static constexpr int PaceIntervalMs = 20;  // a paced replay steps 50 times a second
  static constexpr int SliceMs = 25;         // work between two visits of the event loop

  // Opens the capture; throws toolkit::Error when it cannot be read. Nothing plays
  // before Play.
  ReplayPlayer(const std::string& path, ReplayClock& clock, int expiryPeriodMs, int logRateSec,
               QObject* parent = nullptr);
  ~ReplayPlayer() override;

  // Times the recorded pace; AsFastAsPossible for no pacing.
  void SetSpeed(double speed);
  double Speed() const { return speed_; }
  void Play();
  void Pause();
  bool Playing() const { return timer_.isActive(); }
  // As the live expiry timer given a new period.
  void SetExpiryPeriod(int milliseconds);

  bool Started() const;
  bool Ended() const;
  // Recorded time reached, and how much of the file is read (0..1).
  toolkit::DateTime Position() const;
  double Fraction() const;
  uint64_t RecordsPlayed() const;
  const std::string& Path() const { return path_; }

 signals:
  void lineReplayed(const std::string& line, const traffic::LineOrigin& origin);
  void expiryTickDue();
  void logTickDue();
  // A record that could not be read was skipped.
  void recordSkipped(qint64 lineNumber, const QString& problem);
  // Position and fraction moved on; at most once per step.
  void positionChanged();
  // The end of the capture was played.
  void finished();
  // The file could not be read further; the replay has stopped.
  void failed(const QString& message);

 private:
  void Step();
  bool PlayPaced();
  bool PlayFast();
  void ReplayLine(const CaptureRecord& record) override;
  void ReplayExpiryTick() override;
  void ReplayLogTick() override;
  void SkipRecord(int64_t lineNumber, const char* problem) override;

  std::string path_;
  std::unique_ptr<CaptureReader> reader_;
  std::unique_ptr<Replayer> replayer_;
  QTimer timer_;
  QElapsedTimer paceClock_;  // real time since the last paced step
  double speed_ = AsFastAsPossible;
};

}  // namespace traffic
