#pragma once
// The application object of Traffic and its error reporter. An error a command reports,
// or one that escapes any event handler all the same (the last net), is appended to the
// error log beside the program ("Traffic.err") and shown in a message box; the program
// keeps running.
#include <QApplication>
#include <exception>
#include <string>

#include "toolkit/Clock.h"
#include "toolkit/ErrorLog.h"
#include "traffic/ErrorReporter.h"

namespace traffic {

class TrafficApplication : public QApplication, public ErrorReporter {
  Q_OBJECT
 public:
  // errorLogFile empty: the program's path with the extension ".err".
  TrafficApplication(int& argc, char** argv, const std::string& errorLogFile = "",
                     const toolkit::Clock* clock = nullptr);

  bool notify(QObject* receiver, QEvent* event) override;

  // Logs and shows one caught error.
  void ReportError(std::exception_ptr error) override;

 protected:
  // Shows one error to the user (class name, message) in a modal box; tests show it
  // elsewhere.
  virtual void ShowError(const QString& className, const QString& message);

 private:
  toolkit::ErrorLog errorLog_;
  bool showing_ = false;  // errors raised while a box is open are only logged
};

}  // namespace traffic
