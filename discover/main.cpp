// Discover: finds the sensor network's devices on the local network and starts tools
// against them. "Discover --list [--seconds N] [--json]" lists them without a window.
#include <string>
#include <vector>

#include "discover/DeviceListWindow.h"
#include "discover/DeviceLister.h"
#include "discover/DiscoverApplication.h"
#include "discover/SingleInstance.h"
#include "discover/core/DiscoverFiles.h"
#include "discover/core/DiscoverOptions.h"
#include "discover/core/DiscoverUsage.h"
#include "toolkit/Paths.h"
#include "toolkit/ProgramHelp.h"
#include "toolkit/VersionInfo.h"

SNT_VERSION_INFO(
    "CompanyName\0Sensor Net\0"
    "FileDescription\0Sensor network device finder\0"
    "FileVersion\0" SNT_VERSION
    "\0"
    "InternalName\0Discover\0"
    "LegalCopyright\0Sensor Net\0"
    "OriginalFilename\0Discover\0"
    "ProductName\0Discover\0"
    "ProductVersion\0" SNT_VERSION "\0");

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  const discover::ListingOptions listing = discover::ParseListingOptions(args);
  // --help, --version and a bad option are answered before any window, socket or file exists.
  if (const auto early = discover::AnswerBeforeStart(listing)) return toolkit::Deliver(*early);
  // Beside the program while its folder takes files, else in the user's XDG folders.
  const discover::DiscoverFiles files = discover::ChooseDiscoverFiles(toolkit::ProgramPath());
  if (listing.List) return discover::RunListing(argc, argv, args, listing, files);

  discover::DiscoverApplication app(argc, argv, files.ErrorLog);
  discover::SingleInstance instance(discover::SingleInstanceName(app.Title()), app.ErrorLog());
  if (instance.AlreadyRunning()) return 0;
  discover::DeviceListWindow::Options options;
  options.Args = args;
  options.SettingsFile = files.Settings;
  options.FolderNotice = files.Notice;
  options.ErrorLog = &app.ErrorLog();
  discover::DeviceListWindow window(options);
  QObject::connect(&instance, &discover::SingleInstance::raiseRequested, &window,
                   [&window] { discover::RestoreAndRaise(&window); });
  window.show();
  return app.exec();
}
