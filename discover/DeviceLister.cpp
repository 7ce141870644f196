/*
 * Runs a timed discovery without a window and prints what it found. RunListing rejects bad
 * options, opens the settings and resolves the setup, then a DeviceLister creates the pass,
 * connects its signals and opens the port. A single-shot timer fires after the requested seconds:
 * it writes the request failures not yet written, checks that some request went out, prints CSV or
 * JSON and leaves the event loop. Found devices reach devices_ through a queued connection. Errors
 * of the running pass go to the error log, not to standard error.
 */
#include "discover/DeviceLister.h"

#include <QTimer>
#include <cstdio>
#include <exception>

#include "discover/ConsoleApplication.h"
#include "discover/DiscoveryPass.h"
#include "discover/core/DeviceTexts.h"
#include "discover/core/DiscoverSettings.h"
#include "discover/core/DiscoveryActivity.h"

namespace discover {

namespace {

constexpr int MsPerSecond = 1000;
const char* const Prefix = "Discover: ";
const char* const RequestErrorClass = "EUDPError";

// The flush keeps text on stdout and stderr in the order it was written, even when both go to one
// file.
void WriteOut(std::FILE* f, const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), f);
  std::fflush(f);
}

void Complain(const std::string& message) { WriteOut(stderr, Prefix + message + "\n"); }

}  // namespace

DeviceLister::DeviceLister(const DiscoverySetup& setup, const toolkit::ErrorLog& errorLog, QObject* parent)
    : QObject(parent), setup_(setup), errorLog_(errorLog) {}

DeviceLister::~DeviceLister() {
  // Runs before the QObject base deletes its children, so the pass is closed before it is
  // destroyed.
  if (pass_) pass_->Close();
}

std::optional<std::string> DeviceLister::Start(bool send) {
  try {
    // pass_ is set, with the lister as parent, before Configure or Open can throw, so the
    // destructor still closes whatever was made.
    pass_ = new DiscoveryPass(setup_.Mode, this);
    pass_->Configure(setup_);
    connect(pass_, &DiscoveryPass::requestFailed, this, &DeviceLister::OnRequestFailed);
    pass_->Open(setup_.Port, ReceiveAddress(setup_));
    connect(
        pass_, &DiscoveryPass::deviceFound, this,
        [this](const DeviceRecord& record) {
          try {
            // If Add throws, the device is left out and logged, and the run goes on.
            devices_.Add(record);
          } catch (...) {
            errorLog_.Append(std::current_exception());
          }
        },
        Qt::QueuedConnection);
    connect(pass_, &DiscoveryPass::errorOccurred, this, [this](std::exception_ptr error) { errorLog_.Append(error); });
    // With send false the port is still opened and bound, but no request goes out.
    if (send) pass_->Start(DiscoveryPass::RepeatIntervalMs);
  } catch (const std::exception& e) {
    // Any std::exception from creating, configuring or opening the pass becomes the reason
    // returned to the caller.
    return Prefix + std::string(e.what());
  }
  return std::nullopt;
}

// Needs both a sweeping mode and a zero address total; false before Start has made a pass.
bool DeviceLister::NothingToSweep() const { return pass_ && pass_->Sweeps() && pass_->Activity().Total == 0; }

void DeviceLister::OnRequestFailed(std::exception_ptr error) {
  try {
    std::string className, message;
    toolkit::DescribeError(error, className, message);
    // requestFailures_ decides which failures get a line now; the rest are held for
    // WriteFailuresLeft.
    if (const std::optional<std::string> line = requestFailures_.Note(message, toolkit::LocalNow()))
      errorLog_.Append(RequestErrorClass, *line);
  } catch (...) {
    errorLog_.Append(std::current_exception());
  }
}

void DeviceLister::WriteFailuresLeft() {
  if (const std::optional<std::string> line = requestFailures_.Rest(toolkit::LocalNow()))
    errorLog_.Append(RequestErrorClass, *line);
}

std::optional<std::string> DeviceLister::NothingSent() const {
  // Empty when nothing was tried: a run with --seconds 0 sends nothing, fails nothing, and so
  // still lists.
  if (!pass_ || pass_->RequestsSent() > 0 || pass_->RequestsFailed() == 0) return std::nullopt;
  return Prefix + std::string("no discovery request could be sent during the run: ") + requestFailures_.Last();
}

std::string DeviceLister::UnlistedReplies() const { return pass_ ? UnlistedRepliesText(pass_->Ignored()) : ""; }

std::string DeviceLister::Csv() const {
  std::string csv = ListingHeader();
  for (std::size_t i = 0; i < devices_.Count(); ++i) csv += ListingLine(devices_.At(i));
  return csv;
}

std::string DeviceLister::Json() const {
  std::string json;
  for (std::size_t i = 0; i < devices_.Count(); ++i) json += ListingJson(devices_.At(i));
  return json;
}

int RunListing(int& argc, char** argv, const std::vector<std::string>& args, const ListingOptions& options,
               const DiscoverFiles& files) {
  // A usage error stops the run before any application or settings file is opened.
  if (!options.Error.empty()) {
    Complain(options.Error);
    return ListingExitUsage;
  }
  ConsoleApplication app(argc, argv, files.ErrorLog);
  DiscoverSettings settings;
  settings.Open(files.Settings);
  const DiscoverySetup setup = ResolveSetup(settings, args);
  // Notes are written to stderr but do not end the run.
  for (const std::string& note : setup.Notes) Complain(note);
  if (!setup.Error.empty()) {
    Complain(setup.Error);
    return ListingExitCannotDiscover;
  }
  DeviceLister lister(setup, app.ErrorLog());
  // No time to hear a reply: nothing is sent, but the port is still tried.
  if (const std::optional<std::string> error = lister.Start(options.Seconds > 0)) {
    WriteOut(stderr, *error + "\n");
    return ListingExitCannotDiscover;
  }
  // Checked after Start, because the sweep count comes from the opened pass.
  if (lister.NothingToSweep()) {
    Complain(NothingToSweep(setup.Mode, settings.FileName()));
    return ListingExitCannotDiscover;
  }
  // With Seconds 0 the timer fires as soon as exec starts, and only the CSV header (or no JSON) is
  // printed.
  QTimer::singleShot(options.Seconds * MsPerSecond, &app, [&app, &lister, &options] {
    try {
      lister.WriteFailuresLeft();
      if (const std::optional<std::string> failure = lister.NothingSent()) {
        WriteOut(stderr, *failure + "\n");
        QCoreApplication::exit(ListingExitCannotDiscover);
        return;
      }
      WriteOut(stdout, options.Json ? lister.Json() : lister.Csv());
      // A device that answered and is missing from the list is explained.
      if (const std::string unlisted = lister.UnlistedReplies(); !unlisted.empty()) Complain(unlisted);
    } catch (...) {
      app.ErrorLog().Append(std::current_exception());
    }
    // Also reached after a caught exception, which is logged, so the exit code is still
    // ListingExitOk.
    QCoreApplication::exit(ListingExitOk);
  });
  return app.exec();
}

}  // namespace discover
