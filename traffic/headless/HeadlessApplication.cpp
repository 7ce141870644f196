/*
 * Turns any exception that escapes event delivery into a report: its class and message go to the
 * error log and to stderr, and the run goes on.
 */
#include "traffic/headless/HeadlessApplication.h"

#include <cstdio>

namespace traffic {

HeadlessApplication::HeadlessApplication(int& argc, char** argv, const std::string& errorLogFile)
    : QCoreApplication(argc, argv), errorLog_(errorLogFile) {
  setApplicationName(QStringLiteral("Traffic"));
}

bool HeadlessApplication::notify(QObject* receiver, QEvent* event) {
  try {
    return QCoreApplication::notify(receiver, event);
  } catch (...) {
    ReportError(std::current_exception());
    // False tells Qt the event went unhandled; the event loop itself keeps running.
    return false;
  }
}

void HeadlessApplication::ReportError(std::exception_ptr error) {
  std::string className, message;
  toolkit::DescribeError(error, className, message);
  errorLog_.Append(className, message);
  std::fprintf(stderr, "Traffic: %s (%s)\n", message.c_str(), className.c_str());
  std::fflush(stderr);
}

}  // namespace traffic
