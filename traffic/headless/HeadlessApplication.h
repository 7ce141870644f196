#pragma once
// The application object of the headless monitor: no display needed. An error a
// command reports, or one that escapes an event handler all the same, is appended to
// the error log beside the program ("Traffic.err") and written to stderr; the run
// goes on.
#include <QCoreApplication>
#include <exception>
#include <string>

#include "toolkit/ErrorLog.h"
#include "traffic/ErrorReporter.h"

namespace traffic {

class HeadlessApplication : public QCoreApplication, public ErrorReporter {
  Q_OBJECT
 public:
  HeadlessApplication(int& argc, char** argv, const std::string& errorLogFile = "");

  bool notify(QObject* receiver, QEvent* event) override;
  void ReportError(std::exception_ptr error) override;

 private:
  toolkit::ErrorLog errorLog_;
};

}  // namespace traffic
