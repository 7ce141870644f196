#include "discover/ConsoleApplication.h"

#include "discover/DiscoverApplication.h"

namespace discover {

ConsoleApplication::ConsoleApplication(int& argc, char** argv) : QCoreApplication(argc, argv) {
  setApplicationName(VersionText(InternalNameItem));
}

bool ConsoleApplication::notify(QObject* receiver, QEvent* event) {
  return toolkit::DeliverLogged([&] { return QCoreApplication::notify(receiver, event); }, errorLog_);
}

}  // namespace discover
