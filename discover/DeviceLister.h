#pragma once
// The window-less listing mode: "Discover --list [--seconds N]" runs the same discovery
// as the window for N seconds, then prints the devices as CSV on standard output.
#include <QObject>
#include <optional>
#include <string>
#include <vector>

#include "discover/core/DeviceList.h"
#include "discover/core/DiscoverOptions.h"
#include "toolkit/ErrorLog.h"

namespace discover {

class DiscoveryPass;

constexpr int ListingExitOk = 0;
constexpr int ListingExitUsage = 1;
constexpr int ListingExitPort = 2;

class DeviceLister : public QObject {
  Q_OBJECT
 public:
  // Errors of the running pass go to errorLog.
  DeviceLister(const DiscoverySetup& setup, const toolkit::ErrorLog& errorLog, QObject* parent = nullptr);
  ~DeviceLister() override;

  // Creates, opens and starts the pass; the reason when the port cannot be opened.
  [[nodiscard]] std::optional<std::string> Start();
  // Header and one line per device, merged by Mac, in order of arrival.
  std::string Csv() const;

 private:
  DiscoverySetup setup_;
  const toolkit::ErrorLog& errorLog_;
  DiscoveryPass* pass_ = nullptr;  // a child
  DeviceList devices_;
};

// The whole listing run, from the command line after the program name; the exit code.
int RunListing(int& argc, char** argv, const std::vector<std::string>& args, const ListingOptions& options);

}  // namespace discover
