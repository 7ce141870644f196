#pragma once
// The window-less listing mode: "Discover --list [--seconds N]" runs the same discovery
// as the window for N seconds, then prints the devices as CSV on standard output.
#include <QObject>
#include <QString>
#include <memory>
#include <string>

#include "discover/core/DeviceList.h"
#include "discover/core/DeviceTexts.h"
#include "discover/core/DiscoverOptions.h"

namespace discover {

class TUDP_Disc_Pass;

constexpr int ListingExitOk = 0;
constexpr int ListingExitUsage = 1;
constexpr int ListingExitPort = 2;

class TDeviceLister : public QObject {
  Q_OBJECT
 public:
  explicit TDeviceLister(const DiscoverySetup& setup, QObject* parent = nullptr);
  ~TDeviceLister() override;

  // Creates, opens and starts the pass; false with the reason when the port cannot be
  // opened.
  bool Start(std::string& error);
  // Header and one line per device, merged by Mac, in order of arrival.
  std::string Csv() const;
  const DeviceList& Devices() const { return devices_; }

 protected:
  void customEvent(QEvent* event) override;  // WM_UDPDISCRESP

 private:
  DiscoverySetup setup_;
  std::unique_ptr<TUDP_Disc_Pass> pass_;
  DeviceList devices_;
};

// The whole listing run, from the command line after the program name; the exit code.
int RunListing(int& argc, char** argv, const std::vector<std::string>& args,
               const ListingOptions& options);

}  // namespace discover
