/*
 * A console Qt application that takes its name from the version text and routes each event
 * delivery through DeliverLogged with its own error log.
 */
#include "discover/ConsoleApplication.h"

#include "discover/DiscoverApplication.h"

namespace discover {

ConsoleApplication::ConsoleApplication(int& argc, char** argv, const std::string& errorLogFile)
    : QCoreApplication(argc, argv), errorLog_(errorLogFile) {
  setApplicationName(VersionText(InternalNameItem));
}

bool ConsoleApplication::notify(QObject* receiver, QEvent* event) {
  return toolkit::DeliverLogged([&] { return QCoreApplication::notify(receiver, event); }, errorLog_);
}

}  // namespace discover
