/*
 * Writes received lines into a capture file through CaptureWriter, each stamped with the clock's
 * time, and flushes them on a one-second timer. A write or flush error drops the writer and stops
 * the timer, so later Record, Flush and Close calls do nothing, and failed() is emitted once.
 */
#include "traffic/capture/CaptureRecorder.h"

#include "toolkit/Error.h"
#include "toolkit/Version.h"
#include "traffic/core/CaptureFormat.h"
#include "traffic/core/CaptureWriter.h"

namespace traffic {

CaptureRecorder::CaptureRecorder(const std::string& path, const toolkit::Clock& clock, QObject* parent)
    : QObject(parent), path_(path), clock_(clock), writer_(std::make_unique<CaptureWriter>(path)) {
  std::string started = "recording started ";
  AppendCaptureTime(started, clock_.Now());
  writer_->WriteComment(started + " by Traffic " + SNT_VERSION);
  // Flushing at once makes a file that cannot be written throw from the constructor rather than
  // later.
  writer_->Flush();
  flushTimer_.setInterval(FlushIntervalMs);
  connect(&flushTimer_, &QTimer::timeout, this, &CaptureRecorder::Flush);
  flushTimer_.start();
}

CaptureRecorder::~CaptureRecorder() = default;

void CaptureRecorder::Record(const std::string& line, const LineOrigin& origin) {
  if (!writer_) return;
  try {
    writer_->Write(CaptureRecord{clock_.Now(), origin, line});
    ++count_;
  } catch (const toolkit::Error& e) {
    writer_.reset();
    flushTimer_.stop();
    emit failed(QString::fromLocal8Bit(e.what()));
  }
}

void CaptureRecorder::Flush() {
  if (!writer_) return;
  try {
    writer_->Flush();
  } catch (const toolkit::Error& e) {
    writer_.reset();
    flushTimer_.stop();
    emit failed(QString::fromLocal8Bit(e.what()));
    return;
  }
  if (count_ != announced_) {
    announced_ = count_;
    emit countChanged(count_);
  }
}

void CaptureRecorder::Close() {
  flushTimer_.stop();
  if (!writer_) return;
  // Moving the writer out first leaves writer_ empty even when Close throws, so a second Close
  // returns early.
  const std::unique_ptr<CaptureWriter> writer = std::move(writer_);
  writer->Close();
}

}  // namespace traffic
