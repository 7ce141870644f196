/*
 * Wraps a Replayer over a CaptureReader and drives it from a QTimer: each timeout runs Step, which
 * plays one slice, paced or fast, and emits positionChanged, then finished or failed when the
 * capture stops. The player itself is the ReplayTarget, turning each played record, tick and
 * skipped record into a signal.
 */
#include "traffic/capture/ReplayPlayer.h"

#include "toolkit/Error.h"
#include "traffic/core/CaptureReader.h"
#include "traffic/core/ReplayClock.h"

namespace traffic {

namespace {
// Records between two looks at the slice's time: small against a slice, large against
// the cost of looking.
constexpr std::size_t RecordsPerLook = 512;
constexpr double MsPerDay = toolkit::SecondsPerDay * 1000.0;
}  // namespace

ReplayPlayer::ReplayPlayer(const std::string& path, ReplayClock& clock, int expiryPeriodMs, int logRateSec,
                           QObject* parent)
    : QObject(parent),
      path_(path),
      reader_(std::make_unique<CaptureReader>(path)),
      replayer_(
          std::make_unique<Replayer>(*reader_, clock, static_cast<ReplayTarget&>(*this), expiryPeriodMs, logRateSec)) {
  connect(&timer_, &QTimer::timeout, this, &ReplayPlayer::Step);
}

ReplayPlayer::~ReplayPlayer() = default;

void ReplayPlayer::SetSpeed(double speed) {
  // Zero or a negative speed means no pacing; a running replay is started again so the new timer
  // interval and a fresh pace clock take effect.
  speed_ = speed > 0 ? speed : AsFastAsPossible;
  if (Playing()) Play();
}

void ReplayPlayer::Play() {
  if (replayer_->Ended()) return;
  paceClock_.start();
  // An interval of 0 fires whenever the event loop is idle, so a fast replay runs one slice per
  // pass of the loop.
  timer_.start(speed_ == AsFastAsPossible ? 0 : PaceIntervalMs);
}

void ReplayPlayer::Pause() { timer_.stop(); }

void ReplayPlayer::SetExpiryPeriod(int milliseconds) { replayer_->SetExpiryPeriod(milliseconds); }

bool ReplayPlayer::Started() const { return replayer_->Started(); }
bool ReplayPlayer::Ended() const { return replayer_->Ended(); }
toolkit::DateTime ReplayPlayer::Position() const { return replayer_->Position(); }
uint64_t ReplayPlayer::RecordsPlayed() const { return replayer_->RecordsPlayed(); }

double ReplayPlayer::Fraction() const {
  // An empty file counts as wholly read only once the replay has ended, and no division by zero
  // happens.
  if (reader_->FileSize() == 0) return Ended() ? 1.0 : 0.0;
  return static_cast<double>(reader_->BytesRead()) / static_cast<double>(reader_->FileSize());
}

void ReplayPlayer::Step() {
  bool more = false;
  try {
    more = speed_ == AsFastAsPossible ? PlayFast() : PlayPaced();
  } catch (const toolkit::Error& e) {
    timer_.stop();
    emit positionChanged();
    emit failed(QString::fromLocal8Bit(e.what()));
    return;
  }
  emit positionChanged();
  if (more) return;
  timer_.stop();
  emit finished();
}

// The recorded time moves on by the real time since the last step times the speed; a
// step that cannot keep up plays what it can in a slice and the replay falls behind.
bool ReplayPlayer::PlayPaced() {
  const double elapsedMs = static_cast<double>(paceClock_.restart());
  QElapsedTimer slice;
  slice.start();
  if (!replayer_->Started()) {
    // The first step plays up to the first record's time, so pacing counts from there and not from
    // an earlier position.
    if (!replayer_->PlayUntil(replayer_->NextRecordTime(), RecordsPerLook)) return false;
  }
  // The position is a day count: the elapsed milliseconds times the speed, divided by the
  // milliseconds per day; 20 ms at speed 2 moves it on by 40 ms of recorded time.
  const toolkit::DateTime until = replayer_->Position() + elapsedMs * speed_ / MsPerDay;
  while (replayer_->PlayUntil(until, RecordsPerLook)) {
    // True means more remains: either the next record lies past this step's target, or the slice
    // is used up.
    if (replayer_->NextRecordTime() > until || slice.elapsed() >= SliceMs) return true;
  }
  return false;
}

bool ReplayPlayer::PlayFast() {
  QElapsedTimer slice;
  slice.start();
  while (replayer_->PlayRecords(RecordsPerLook)) {
    if (slice.elapsed() >= SliceMs) return true;
  }
  return false;
}

void ReplayPlayer::ReplayLine(const CaptureRecord& record) { emit lineReplayed(record.Line, record.Origin); }
void ReplayPlayer::ReplayExpiryTick() { emit expiryTickDue(); }
void ReplayPlayer::ReplayLogTick() { emit logTickDue(); }

void ReplayPlayer::SkipRecord(int64_t lineNumber, const char* problem) {
  emit recordSkipped(lineNumber, QString::fromLatin1(problem ? problem : ""));
}

}  // namespace traffic
