#pragma once
// Records the lines of the receiver links into a capture file while it lives. Lines
// reach the file at least once a second; a file that refuses them ends the recording
// with failed().
#include <QObject>
#include <QTimer>
#include <QString>
#include <cstdint>
#include <memory>
#include <string>

#include "toolkit/Clock.h"
#include "traffic/core/Decoder.h"

namespace traffic {

class CaptureWriter;

class CaptureRecorder : public QObject {
  Q_OBJECT
 public:
  static constexpr int FlushIntervalMs = 1000;

  // Starts recording into path (a capture there goes on at its end) with a comment line
  // that marks the start. Throws toolkit::Error when the file cannot be written.
  CaptureRecorder(const std::string& path, const toolkit::Clock& clock, QObject* parent = nullptr);
  ~CaptureRecorder() override;  // writes what waits; errors then go unreported

  // One received line at the clock's time.
  void Record(const std::string& line, const traffic::LineOrigin& origin);
  // Hands the waiting records to the file and closes it. Throws toolkit::Error when
  // the file refuses them.
  void Close();

  const std::string& Path() const { return path_; }
  uint64_t Count() const { return count_; }

 signals:
  // The record count changed; announced at most once per FlushIntervalMs.
  void countChanged(quint64 count);
  // The file refused records: the recording has ended; message says why.
  void failed(const QString& message);

 private:
  void Flush();

  std::string path_;
  const toolkit::Clock& clock_;
  std::unique_ptr<CaptureWriter> writer_;
  QTimer flushTimer_;
  uint64_t count_ = 0;
  uint64_t announced_ = 0;
};

}  // namespace traffic
