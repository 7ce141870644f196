#include "discover/DeviceLister.h"

#include <QTimer>
#include <cstdio>
#include <exception>

#include "discover/core/DiscoverSettings.h"
#include "discover/DiscRespEvent.h"
#include "discover/DiscoverApplication.h"
#include "discover/DiscoveryPass.h"
#include "toolkit/Error.h"

namespace discover {

namespace {

constexpr int PassInterval = 5000;
constexpr int MsPerSecond = 1000;

void WriteOut(std::FILE* f, const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), f);
  std::fflush(f);
}

}  // namespace

TDeviceLister::TDeviceLister(const DiscoverySetup& setup, QObject* parent)
    : QObject(parent), setup_(setup) {}

TDeviceLister::~TDeviceLister() {
  if (pass_) pass_->Close();
}

bool TDeviceLister::Start(std::string& error) {
  try {
    pass_ = std::make_unique<TUDP_Disc_Pass>(setup_.Mode);
    if (setup_.Mode == DiscoveryMode::ScanRange) pass_->SetRange(setup_.Range.Start, setup_.Range.End);
    if (pass_->Open(setup_.Port) <= 0)
      throw toolkit::Error("Cannot open the discovery port " + std::to_string(setup_.Port) +
                      ": choose another port with /P<port> or IPPort in Discover.INI.");
    pass_->AddListener(this, WM_UDPDISCRESP);
    pass_->Start(PassInterval);
  } catch (const std::exception& e) {
    error = std::string("Discover: ") + e.what();
    return false;
  }
  return true;
}

void TDeviceLister::customEvent(QEvent* event) {
  if (event->type() != WM_UDPDISCRESP) return QObject::customEvent(event);
  devices_.Add(static_cast<const TUDPDiscRespEvent*>(event)->Rec);
}

std::string TDeviceLister::Csv() const {
  std::string csv = ListingHeader();
  for (std::size_t i = 0; i < devices_.Count(); ++i) csv += ListingLine(devices_.At(i));
  return csv;
}

int RunListing(int& argc, char** argv, const std::vector<std::string>& args,
               const ListingOptions& options) {
  if (!options.Error.empty()) {
    WriteOut(stderr, "Discover: " + options.Error + "\n");
    return ListingExitUsage;
  }
  TConsoleApp app(argc, argv);
  DiscoverSettings ini;
  ini.Open();
  TDeviceLister lister(ResolveSetup(ini, args));
  std::string error;
  if (!lister.Start(error)) {
    WriteOut(stderr, error + "\n");
    return ListingExitPort;
  }
  QTimer::singleShot(options.Seconds * MsPerSecond, &app, [&lister] {
    WriteOut(stdout, lister.Csv());
    QCoreApplication::quit();
  });
  return app.exec();
}

}  // namespace discover
