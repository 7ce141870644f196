#pragma once
// The window-less listing mode: "Discover --list [--seconds N] [--json]" runs the same
// discovery as the window for N seconds, then prints the devices on standard output, as
// CSV or as one JSON object per device; standard error carries real errors only.
#include <QObject>
#include <optional>
#include <string>
#include <vector>

#include "discover/core/DeviceList.h"
#include "discover/core/DiscoverFiles.h"
#include "discover/core/DiscoverOptions.h"
#include "discover/core/RepeatedFailure.h"
#include "toolkit/ErrorLog.h"

namespace discover {

class DiscoveryPass;

constexpr int ListingExitOk = 0;
constexpr int ListingExitUsage = 1;
// Discovery could not run: the port is taken, the settings name no mode, there is nothing
// to sweep, or no request could be sent during the run.
constexpr int ListingExitCannotDiscover = 2;

class DeviceLister : public QObject {
  Q_OBJECT
 public:
  // Errors of the running pass go to errorLog, repeated request failures folded.
  DeviceLister(const DiscoverySetup& setup, const toolkit::ErrorLog& errorLog, QObject* parent = nullptr);
  ~DeviceLister() override;

  // Creates and opens the pass, and starts it when send; the reason when it cannot be
  // opened ("Discover: ...").
  [[nodiscard]] std::optional<std::string> Start(bool send = true);
  // True when the mode sweeps and has no address to probe.
  bool NothingToSweep() const;
  // Header and one line per device, merged by Mac, in order of arrival.
  std::string Csv() const;
  // One JSON object per device and line, in the same order.
  std::string Json() const;
  // Why no request could be sent, when requests were tried and every one failed.
  [[nodiscard]] std::optional<std::string> NothingSent() const;
  // How many replies could not be listed and why; empty when none.
  std::string UnlistedReplies() const;
  // Writes the failures counted but not written yet; at the end of the run.
  void WriteFailuresLeft();

 private:
  void OnRequestFailed(std::exception_ptr error);

  DiscoverySetup setup_;
  const toolkit::ErrorLog& errorLog_;
  DiscoveryPass* pass_ = nullptr;  // a child
  DeviceList devices_;
  RepeatedFailure requestFailures_;
};

// The whole listing run, from the command line after the program name; the exit code.
int RunListing(int& argc, char** argv, const std::vector<std::string>& args, const ListingOptions& options,
               const DiscoverFiles& files);

}  // namespace discover
