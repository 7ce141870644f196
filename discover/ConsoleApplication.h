#pragma once
// The window-less listing mode's application: the error log of the window's, no display
// needed.
#include <QCoreApplication>
#include <string>

#include "toolkit/ErrorLog.h"

namespace discover {

class ConsoleApplication : public QCoreApplication {
 public:
  ConsoleApplication(int& argc, char** argv, const std::string& errorLogFile = "");

  const toolkit::ErrorLog& ErrorLog() const { return errorLog_; }

  bool notify(QObject* receiver, QEvent* event) override;

 private:
  toolkit::ErrorLog errorLog_;
};

}  // namespace discover
