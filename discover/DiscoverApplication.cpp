/*
 * Builds the application object: its title and name come from the program's version items, and
 * every event it delivers runs inside DeliverLogged with the error log.
 */
#include "discover/DiscoverApplication.h"

#include "discover/Latin1.h"
#include "discover/ProgramIdentity.h"
#include "toolkit/VersionInfo.h"

namespace discover {

QString VersionText(int item) { return Latin1(toolkit::GetVersionItem(item)); }

DiscoverApplication::DiscoverApplication(int& argc, char** argv, const std::string& errorLogFile)
    : QApplication(argc, argv), errorLog_(errorLogFile) {
  title_ = VersionText(ProductNameItem);
  setApplicationName(VersionText(InternalNameItem));
  SetProgramIdentity();
}

// The lambda keeps the ordinary delivery and its result unchanged.
bool DiscoverApplication::notify(QObject* receiver, QEvent* event) {
  return toolkit::DeliverLogged([&] { return QApplication::notify(receiver, event); }, errorLog_);
}

}  // namespace discover
