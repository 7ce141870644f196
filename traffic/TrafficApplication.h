#pragma once
// The application object of Traffic. An error that escapes any event handler (a menu
// command, a timer, a socket event) ends that handler only: it is appended to the
// error log beside the program ("Traffic.err"), shown in a message box, and the
// program keeps running.
#include <QApplication>
#include <exception>
#include <functional>
#include <string>

#include "toolkit/ErrorLog.h"
#include "toolkit/Clock.h"

namespace traffic {

class TrafficApplication : public QApplication {
  Q_OBJECT
 public:
  // Shows one error to the user (class name, message).
  using TShowError = std::function<void(const QString& className, const QString& message)>;

  // errorLogFile empty: the program's path with the extension ".err".
  TrafficApplication(int& argc, char** argv, const std::string& errorLogFile = "",
           const toolkit::Clock* clock = nullptr);

  bool notify(QObject* receiver, QEvent* event) override;

  // Logs and shows one caught error.
  void HandleError(std::exception_ptr error);

  // Replaceable so that tests need no message box; the default shows a modal one.
  TShowError ShowError;
  const toolkit::ErrorLog& ErrorLog() const { return errorLog_; }
  int ErrorCount() const { return errorCount_; }

 private:
  void ShowErrorBox(const QString& className, const QString& message);

  toolkit::ErrorLog errorLog_;
  int errorCount_ = 0;
  bool showing_ = false;  // errors raised while a box is open are only logged
};

}  // namespace traffic
