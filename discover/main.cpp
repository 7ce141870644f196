// Discover: finds the sensor network's devices on the local network and starts tools
// against them. "Discover --list [--seconds N]" lists them as CSV without a window.
#include <string>
#include <vector>

#include "discover/DeviceListWindow.h"
#include "discover/DiscoverApplication.h"
#include "discover/DeviceLister.h"
#include "toolkit/VersionInfo.h"

using namespace discover;

SNT_VERSION_INFO(
    "CompanyName\0Sensor Net\0"
    "FileDescription\0Sensor network device finder\0"
    "FileVersion\0" "1.4.0\0"
    "InternalName\0Discover\0"
    "LegalCopyright\0Sensor Net\0"
    "OriginalFilename\0Discover\0"
    "ProductName\0Discover\0"
    "ProductVersion\0" "1.4.0\0");

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  const ListingOptions listing = ParseListingOptions(args);
  if (listing.List) return RunListing(argc, argv, args, listing);

  TApp app(argc, argv);
  if (app.AlreadyRunning()) return 0;
  app.SetTitle("Discover");
  TMainOptions options;
  options.Args = args;
  options.ErrorLog = &app.ErrorLog();
  TfrmMain window(options);
  QObject::connect(&app, &TApp::RaiseRequested, &window, [&window] { RestoreAndRaise(&window); });
  window.show();
  return app.exec();
}
