/*
 * Runs the monitor from the command line. Start reads the settings, prepares the log file name and
 * an optional capture recorder, then opens either a replay or the receiver links. Every line goes
 * through OnLine to the decoder or the JSON report and is counted. Expiry and log ticks come from
 * the two timers in a live run and from the player in a replay. Stop ends the run once, whatever
 * the cause, flushing the output and writing the summary before finished is emitted.
 */
#include "traffic/headless/HeadlessRun.h"

#include <QCoreApplication>
#include <filesystem>
#include <unistd.h>

#include "toolkit/Error.h"
#include "toolkit/FdWrite.h"
#include "toolkit/Paths.h"
#include "traffic/ErrorReporter.h"
#include "traffic/capture/CaptureRecorder.h"
#include "traffic/capture/ReplayPlayer.h"
#include "traffic/core/ExportFile.h"
#include "traffic/core/JsonReport.h"
#include "traffic/core/LinkStatus.h"
#include "traffic/core/SensorKinds.h"
#include "traffic/core/TrafficCore.h"
#include "traffic/core/TrafficLog.h"
#include "traffic/core/TrafficSettings.h"
#include "traffic/headless/HeadlessView.h"
#include "traffic/links/LinkList.h"
#include "traffic/links/SerialLink.h"
#include "traffic/links/TcpLink.h"

namespace traffic {

namespace {

constexpr int MsPerSecond = 1000;
// JSON lines of a replay wait until this much is ready; a live run writes each at once.
constexpr std::size_t OutFlushBytes = 64 * 1024;
constexpr const char* MessageTimePattern = "yyyy-mm-dd hh:nn:ss ";

// Thrown where a run cannot start: the reason goes to stderr and the exit code is 2.
struct StartFailure {
  std::string Why;
};

// Empty text is not all digits, so an empty --serial value is taken as a device name.
bool AllDigits(const std::string& text) {
  return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}

// Keeps what follows the last separator, or the whole path if there is none: with '/' as
// separator, "logs/Traffic.log" gives "Traffic.log".
std::string FileNameOf(const std::string& path) {
  const auto slash = path.rfind(toolkit::PathSeparator);
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

// options_ refers into setup_, which is declared and so initialised before it; the view is a child
// of this run and goes with it.
HeadlessRun::HeadlessRun(const HeadlessSetup& setup, QObject* parent)
    : QObject(parent), setup_(setup), options_(setup_.Options), clock_(*setup.Clock), view_(new HeadlessView(this)) {
  connect(view_, &HeadlessView::message, this, &HeadlessRun::Say);
  // The expiry period reaches both tick sources; the timer is touched only on a real change, since
  // setting the interval of an active QTimer starts it afresh.
  connect(view_, &HeadlessView::expiryPeriodChanged, this, [this](int ms) {
    if (expiryTimer_.interval() != ms) expiryTimer_.setInterval(ms);
    if (player_) player_->SetExpiryPeriod(ms);
  });
  connect(view_, &HeadlessView::silenceChanged, this, &HeadlessRun::OnSilence);
  connect(&expiryTimer_, &QTimer::timeout, this, &HeadlessRun::OnExpiryTick);
  connect(&logTimer_, &QTimer::timeout, this, &HeadlessRun::OnLogTick);
}

// The links go first: none of them may report to a run that is going away.
HeadlessRun::~HeadlessRun() { delete links_; }

// Order matters: ReadSettings makes core_ and sets logRateSec_, which later steps read. ExitDone
// only means the sources were opened; later failures end the run through Stop.
int HeadlessRun::Start() {
  try {
    ReadSettings();
    PrepareLogFile();
    Kinds();  // built once, before the first line is decoded
    if (!options_.RecordFile.empty()) {
      recorder_ = new CaptureRecorder(options_.RecordFile, clock_, this);
      connect(recorder_, &CaptureRecorder::failed, this, [this](const QString& message) {
        Say(message.toLocal8Bit().toStdString());
        Stop(ExitFailed);
      });
    }
    if (!options_.ReplayFile.empty()) {
      OpenReplay();
    } else {
      OpenLinks();
    }
  } catch (const StartFailure& failure) {
    Say("Traffic cannot start: " + failure.Why);
    return ExitCannotStart;
  } catch (const toolkit::Error& e) {
    Say(std::string("Traffic cannot start: ") + e.what());
    return ExitCannotStart;
  }
  return ExitDone;
}

void HeadlessRun::CannotStart(const std::string& why) { throw StartFailure{why}; }

void HeadlessRun::ReadSettings() {
  if (!options_.IniFile.empty()) {
    std::error_code ec;
    // With an error_code the call does not throw; a status that cannot be read counts as not
    // existing, so the first message covers that too.
    const std::filesystem::file_status status = std::filesystem::status(options_.IniFile, ec);
    if (!std::filesystem::exists(status)) CannotStart("the settings file " + options_.IniFile + " does not exist");
    if (!std::filesystem::is_regular_file(status))
      CannotStart("the settings file " + options_.IniFile +
                  " is no regular file (a folder, a FIFO or a device); name a settings file");
  }
  settings_ = std::make_unique<TrafficSettings>(setup_.ProgramPath, options_.IniFile);
  core_ = std::make_unique<TrafficCore>(*setup_.Model, *view_, clock_);
  const StartSettings start = settings_->ReadAll();
  if (!start.Problem.empty()) Say(start.Problem);
  core_->DuplicateTimeSec = start.DuplicateTimeSec;
  core_->DuplicateCRCCheck = start.DuplicateCRCCheck;
  core_->Points2Average = start.Points2Average;
  core_->Silence().Rule = {.Factor = start.SilenceFactor, .MinSec = start.SilenceMinSec};
  logRateSec_ = start.LogRateSec;
  reconnectSec_ = start.ReconnectSec;
  if (options_.Json) json_ = std::make_unique<JsonReport>(*core_, clock_);
}

void HeadlessRun::PrepareLogFile() {
  std::string base = LogBaseName(setup_.ProgramPath);
  if (!options_.LogDir.empty()) {
    std::error_code ec;
    // The result is not checked here: a folder that already exists is fine, and is_directory below
    // decides, quoting ec.
    std::filesystem::create_directories(options_.LogDir, ec);
    if (!std::filesystem::is_directory(options_.LogDir))
      CannotStart("the log folder " + options_.LogDir + " cannot be created: " + ec.message());
    base = toolkit::WithTrailingSeparator(options_.LogDir) + FileNameOf(base);
  }
  if (logRateSec_ <= 0) {
    // Said only when a log folder was asked for; in either case logFileName_ stays empty.
    if (!options_.LogDir.empty()) Say("LogRateSec is 0 in " + settings_->FileName() + ": no log file is written");
    return;
  }
  logFileName_ = MakeLogFileName(base);
}

void HeadlessRun::OpenReplay() {
  player_ = new ReplayPlayer(options_.ReplayFile, clock_, ExpiryPeriodMs, logRateSec_, this);
  player_->SetSpeed(options_.Speed.value_or(ReplayPlayer::AsFastAsPossible));
  // In a replay the player drives the lines and both ticks; the timers of a live run are never
  // started.
  connect(player_, &ReplayPlayer::lineReplayed, this, &HeadlessRun::OnLine);
  connect(player_, &ReplayPlayer::expiryTickDue, this, &HeadlessRun::OnExpiryTick);
  connect(player_, &ReplayPlayer::logTickDue, this, &HeadlessRun::OnLogTick);
  // Skipped records are counted for the summary and reported as file:line, for instance
  // "cap.txt:42: record skipped: " and the problem.
  connect(player_, &ReplayPlayer::recordSkipped, this, [this](qint64 lineNumber, const QString& problem) {
    ++counts_.Skipped;
    Say(options_.ReplayFile + ":" + std::to_string(lineNumber) +
        ": record skipped: " + problem.toLatin1().toStdString());
  });
  connect(player_, &ReplayPlayer::finished, this, [this] { Stop(ExitDone); });
  connect(player_, &ReplayPlayer::failed, this, [this](const QString& message) {
    Say(message.toLocal8Bit().toStdString());
    Stop(ExitFailed);
  });
  player_->Play();
}

void HeadlessRun::OpenLinks() {
  links_ = new LinkList(clock_, this);
  links_->SetLocalRelayPort(options_.LocalRelayPort);
  links_->SetReconnectSec(reconnectSec_);
  connect(links_, &LinkList::lineReceived, this, [this](const std::string& line, const LineOrigin& origin) {
    if (recorder_) recorder_->Record(line, origin);
    OnLine(line, origin);
  });
  connect(links_, &LinkList::message, this, &HeadlessRun::OnLinkMessage);
  for (const std::string& device : options_.SerialDevices) {
    // An all-digit value is a port read from its first three characters ("7" gives 7, "1234" gives
    // 123, which the range check refuses); any other value is a device whose port comes from the
    // settings.
    const int port = AllDigits(device) ? std::stoi(device.substr(0, 3)) : SerialPortOf(*settings_, device);
    if (port < FirstSerialPort || port > LastSerialPort)
      CannotStart("--serial " + device + ": a port number is 1 to 32");
    // A port number gets its device path from the settings; a device name is used as given.
    const std::string path = AllDigits(device) ? SerialDevice(*settings_, port) : device;
    OpenLink(links_->OpenSerial(port, path));
  }
  for (const LinkRequest& request : options_.Links) OpenLink(links_->OpenTcp(request.Host, request.Port));
  // Only a live run starts the timers, and a zero LogRateSec starts no log timer.
  expiryTimer_.start(ExpiryPeriodMs);
  if (logRateSec_ > 0) logTimer_.start(logRateSec_ * MsPerSecond);
}

// A link that fails before it was ever open is a source that cannot be opened; one
// that goes later is reported and tried again per ReconnectSec. Without ReconnectSec the
// run goes on with the others, and once every link is gone it ends with ExitFailed, so
// that a service manager can start it afresh.
void HeadlessRun::OpenLink(ReceiverLink& link) {
  // Shared so that the lambdas below, which outlive this call, see one flag and one reason per
  // link.
  auto opened = std::make_shared<bool>(false);
  auto lossReason = std::make_shared<std::string>();  // said with the loss that follows
  ++linksOpening_;
  connect(&link, &ReceiverLink::lost, this, [lossReason](const std::string& reason, bool) { *lossReason = reason; });
  connect(&link, &ReceiverLink::problem, this, &HeadlessRun::Say);
  connect(&link, &ReceiverLink::stateChanged, this, [this, &link, opened, lossReason](LinkState state) {
    if (stopped_) return;
    if (state == LinkState::Open) {
      // Only the first opening moves a link out of linksOpening_; a reopening after a loss only
      // adds to linksOpen_.
      if (!*opened) --linksOpening_;
      *opened = true;
      ++linksOpen_;
      Say(link.Description() + ": open");
      return;
    }
    // A link never opened has no loss to report; its failure comes through failed.
    if (!*opened) return;
    --linksOpen_;
    const std::string lost = link.Description() + ": link lost" + (lossReason->empty() ? "" : ": " + *lossReason);
    lossReason->clear();
    // With reconnecting on, a loss never ends the run; the counts matter only without it.
    if (reconnectSec_ > 0) {
      Say(lost + ", tried again (ReconnectSec=" + std::to_string(reconnectSec_) + ")");
      return;
    }
    Say(lost);
    // Two links, one lost and one still connecting for the first time: linksOpen_ is 0 but
    // linksOpening_ is 1, so the run goes on.
    if (linksOpen_ > 0 || linksOpening_ > 0) return;
    Say("Every link is lost: Traffic ends");
    Stop(ExitFailed);
  });
  // A serial link is open before its signals are heard.
  if (link.IsOpen()) {
    *opened = true;
    --linksOpening_;
    ++linksOpen_;
  }
  connect(&link, &ReceiverLink::failed, this, [this, &link, opened](const std::string& reason) {
    if (stopped_) return;
    if (*opened) {  // a try after a loss
      Say(ConnectFailureText(link.StatusName(), reason));
      return;
    }
    // A link that never opened stops the whole run; with ExitCannotStart, Stop writes no summary.
    Say("Traffic cannot start: " + ConnectFailureText(link.StatusName(), reason));
    Stop(ExitCannotStart);
  });
}

void HeadlessRun::OnLinkMessage(const std::string& text) { Say(text); }

void HeadlessRun::OnLine(const std::string& line, const LineOrigin& origin) {
  if (stopped_) return;
  setup_.Errors->Guard([&] {
    ++counts_.Lines;
    // With --json the report decodes the line and adds its JSON; otherwise the core alone decodes
    // it.
    const DecodeResult result = json_ ? json_->Take(line, origin) : DecodeLine(line, origin, *core_);
    switch (result) {
      case DecodeResult::Accepted: ++counts_.Accepted; break;
      case DecodeResult::Malformed: ++counts_.Malformed; break;
      case DecodeResult::CheckFailed: ++counts_.CheckFailed; break;
    }
    if (json_) WriteOut(!player_);
  });
}

void HeadlessRun::OnExpiryTick() {
  setup_.Errors->Guard([this] {
    core_->ExpiryTick();
    WriteOut(!player_);
  });
}

// The log line went to stderr already; --json adds the object.
void HeadlessRun::OnSilence(const SilenceChange& change) {
  if (json_) json_->AppendSilence(change);
}

// A file that cannot be written now is tried again at the next tick; its failure is
// said once until a block goes in again.
void HeadlessRun::OnLogTick() {
  setup_.Errors->Guard([this] {
    const LogBlockResult result = TrafficLog::WriteBlock(logFileName_, *setup_.Model, clock_.Now());
    if (result.Written) {
      logProblemSaid_ = false;
      return;
    }
    if (logProblemSaid_) return;
    logProblemSaid_ = true;
    Say(LogBlockFailureText(logFileName_, result.Reason));
  });
}

void HeadlessRun::WriteOut(bool always) {
  if (!json_) return;
  std::string& text = json_->Text();
  // Without always, text waits until it reaches OutFlushBytes: 40 KiB stays, 70 KiB is written in
  // one go.
  if (text.empty() || (!always && text.size() < OutFlushBytes)) return;
  if (!toolkit::WriteAll(setup_.OutFd, text)) {
    // Cleared before throwing so that the same text is not tried again on the next call.
    text.clear();
    throw toolkit::Error("Cannot write the JSON lines to the standard output.");
  }
  text.clear();
}

// Ticks and sources stop first, then the capture is closed and the JSON flushed, then the summary
// is written and finished emitted.
void HeadlessRun::Stop(int exitCode) {
  if (stopped_) return;
  stopped_ = true;
  expiryTimer_.stop();
  logTimer_.stop();
  if (player_) player_->Pause();
  if (links_) links_->CloseAll();
  if (recorder_) {
    try {
      recorder_->Close();
    } catch (const toolkit::Error& e) {
      Say(e.what());
      // A capture that cannot be closed turns a clean end into ExitFailed but keeps any other
      // code.
      exitCode = exitCode == ExitDone ? ExitFailed : exitCode;
    }
  }
  try {
    WriteOut(true);
  } catch (const toolkit::Error& e) {
    Say(e.what());
  }
  if (exitCode != ExitCannotStart) WriteSummary(exitCode);
  emit finished(exitCode);
}

// exitCode is taken by reference so that a summary file that cannot be written turns ExitDone into
// ExitFailed; 10 lines with 2 malformed and 1 failing the check give "3 rejected".
void HeadlessRun::WriteSummary(int& exitCode) {
  if (!options_.SummaryFile.empty()) {
    try {
      ExportToFile(options_.SummaryFile, *setup_.Model, AllExportFields());
    } catch (const toolkit::Error& e) {
      Say(e.what());
      if (exitCode == ExitDone) exitCode = ExitFailed;
    }
  }
  std::string line = "Traffic: " + std::to_string(counts_.Lines) + " lines, " + std::to_string(counts_.Accepted) +
                     " readings, " + std::to_string(counts_.Malformed + counts_.CheckFailed) + " rejected (" +
                     std::to_string(counts_.Malformed) + " malformed, " + std::to_string(counts_.CheckFailed) +
                     " failed the check), " + std::to_string(setup_.Model->SensorCount) + " sensors";
  if (counts_.Skipped > 0) line += ", " + std::to_string(counts_.Skipped) + " capture records skipped";
  line += "\n";
  // Beside JSON lines the summary would be one line that is not JSON: it goes to stderr.
  if (!toolkit::WriteAll(options_.Json ? setup_.ErrFd : setup_.OutFd, line)) { /* nowhere else to say it */
  }
}

void HeadlessRun::Say(const std::string& text) {
  const std::string line = toolkit::FormatDateTime(MessageTimePattern, clock_.Now()) + text + "\n";
  if (!toolkit::WriteAll(setup_.ErrFd, line)) { /* stderr is gone: nothing more to do */
  }
}

}  // namespace traffic
