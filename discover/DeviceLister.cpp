#include "discover/DeviceLister.h"

#include <QTimer>
#include <cstdio>
#include <exception>

#include "discover/ConsoleApplication.h"
#include "discover/DiscoveryPass.h"
#include "discover/core/DeviceTexts.h"
#include "discover/core/DiscoverSettings.h"

namespace discover {

namespace {

constexpr int MsPerSecond = 1000;

void WriteOut(std::FILE* f, const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), f);
  std::fflush(f);
}

}  // namespace

DeviceLister::DeviceLister(const DiscoverySetup& setup, const toolkit::ErrorLog& errorLog, QObject* parent)
    : QObject(parent), setup_(setup), errorLog_(errorLog) {}

DeviceLister::~DeviceLister() {
  if (pass_) pass_->Close();
}

std::optional<std::string> DeviceLister::Start() {
  try {
    pass_ = new DiscoveryPass(setup_.Mode, this);
    if (setup_.Mode == DiscoveryMode::ScanRange) pass_->SetRange(setup_.Range.Start, setup_.Range.End);
    pass_->Open(setup_.Port);
    connect(pass_, &DiscoveryPass::deviceFound, this,
            [this](const DeviceRecord& record) {
              try {
                devices_.Add(record);
              } catch (...) {
                errorLog_.Append(std::current_exception());
              }
            },
            Qt::QueuedConnection);
    connect(pass_, &DiscoveryPass::errorOccurred, this,
            [this](std::exception_ptr error) { errorLog_.Append(error); });
    pass_->Start(DiscoveryPass::RepeatIntervalMs);
  } catch (const std::exception& e) {
    return std::string("Discover: ") + e.what();
  }
  return std::nullopt;
}

std::string DeviceLister::Csv() const {
  std::string csv = ListingHeader();
  for (std::size_t i = 0; i < devices_.Count(); ++i) csv += ListingLine(devices_.At(i));
  return csv;
}

int RunListing(int& argc, char** argv, const std::vector<std::string>& args, const ListingOptions& options) {
  if (!options.Error.empty()) {
    WriteOut(stderr, "Discover: " + options.Error + "\n");
    return ListingExitUsage;
  }
  ConsoleApplication app(argc, argv);
  DiscoverSettings settings;
  settings.Open();
  DeviceLister lister(ResolveSetup(settings, args), app.ErrorLog());
  if (const std::optional<std::string> error = lister.Start()) {
    WriteOut(stderr, *error + "\n");
    return ListingExitPort;
  }
  QTimer::singleShot(options.Seconds * MsPerSecond, &app, [&app, &lister] {
    try {
      WriteOut(stdout, lister.Csv());
    } catch (...) {
      app.ErrorLog().Append(std::current_exception());
    }
    QCoreApplication::quit();
  });
  return app.exec();
}

}  // namespace discover
