#pragma once
// The monitor without a window: the same decoder and core fed by receiver links or a
// capture replay, the periodic log and the capture recording as in the window, and
// instead of the views: JSON lines on stdout (--json), messages on stderr, a summary
// at the end. Ends at the end of a replay or when asked (a stop signal).
#include <QObject>
#include <QTimer>
#include <cstdint>
#include <memory>
#include <string>

#include "toolkit/Clock.h"
#include "traffic/core/CommandLine.h"
#include "traffic/core/Decoder.h"
#include "traffic/core/ReplayClock.h"
#include "traffic/core/TrafficModel.h"

namespace traffic {

class CaptureRecorder;
class ErrorReporter;
class HeadlessView;
class JsonReport;
class LinkList;
class ReceiverLink;
class ReplayPlayer;
struct SilenceChange;
class TrafficCore;
class TrafficSettings;

struct HeadlessSetup {
  std::string ProgramPath;                // settings and log files derive from it
  TrafficModel* Model = nullptr;          // the program's one model
  const toolkit::Clock* Clock = nullptr;  // the program's clock (a replay brings its own times)
  CommandLine Options;
  ErrorReporter* Errors = nullptr;
  int OutFd = 1;  // JSON lines and the summary line
  int ErrFd = 2;  // messages
};

class HeadlessRun : public QObject {
  Q_OBJECT
 public:
  explicit HeadlessRun(const HeadlessSetup& setup, QObject* parent = nullptr);
  ~HeadlessRun() override;

  // Reads the settings and opens the files and the sources. ExitCannotStart, with the
  // reason on stderr, when one cannot be opened; else ExitDone, and the run goes on in
  // the event loop until finished.
  int Start();
  // Ends the run: links closed, the capture and the output flushed and closed, the
  // summary written; then finished.
  void Stop(int exitCode = ExitDone);

  const std::string& LogFileName() const { return logFileName_; }

 signals:
  void finished(int exitCode);

 private:
  struct Counts {
    uint64_t Lines = 0;
    uint64_t Accepted = 0;
    uint64_t Malformed = 0;
    uint64_t CheckFailed = 0;
    uint64_t Skipped = 0;  // capture records that could not be read
  };

  void ReadSettings();
  void PrepareLogFile();
  void OpenReplay();
  void OpenLinks();
  void OpenLink(ReceiverLink& link);
  void OnLine(const std::string& line, const LineOrigin& origin);
  void OnLinkMessage(const std::string& text);
  void OnExpiryTick();
  void OnSilence(const SilenceChange& change);
  void OnLogTick();
  void WriteOut(bool always);
  void WriteSummary(int& exitCode);
  void Say(const std::string& text);
  [[noreturn]] void CannotStart(const std::string& why);

  HeadlessSetup setup_;
  const CommandLine& options_;
  ReplayClock clock_;
  std::unique_ptr<TrafficSettings> settings_;
  HeadlessView* view_;
  std::unique_ptr<TrafficCore> core_;
  std::unique_ptr<JsonReport> json_;
  LinkList* links_ = nullptr;
  ReplayPlayer* player_ = nullptr;
  CaptureRecorder* recorder_ = nullptr;
  QTimer expiryTimer_;
  QTimer logTimer_;
  int logRateSec_ = 0;
  int reconnectSec_ = 0;  // lost links tried again after this, 0: the run ends instead
  std::string logFileName_;
  bool logProblemSaid_ = false;  // the last block failed and that was said
  std::string out_;              // JSON lines not yet written
  Counts counts_;
  int linksOpen_ = 0;
  int linksOpening_ = 0;  // links not yet open for the first time
  bool stopped_ = false;
};

}  // namespace traffic
