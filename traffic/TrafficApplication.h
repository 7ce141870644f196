#pragma once
// The application object of Traffic and its error reporter. An error a command reports,
// or one that escapes any event handler all the same (the last net), is appended to the
// program's error log ("Traffic.err") and shown in a message box, which says whether it
// was written; the program keeps running.
#include <QApplication>
#include <exception>
#include <string>

#include "toolkit/Clock.h"
#include "toolkit/ErrorLog.h"
#include "traffic/ErrorReporter.h"

namespace traffic {

// The error box's text: the message, the class name and whether the error is in the
// error log file.
QString ErrorBoxText(const QString& className, const QString& message, const QString& errorLogFile, bool written);

class TrafficApplication : public QApplication, public ErrorReporter {
  Q_OBJECT
 public:
  // errorLogFile empty: the program's path with the extension ".err".
  TrafficApplication(int& argc, char** argv, const std::string& errorLogFile = "",
                     const toolkit::Clock* clock = nullptr);

  bool notify(QObject* receiver, QEvent* event) override;

  // Logs and shows one caught error.
  void ReportError(std::exception_ptr error) override;
  bool LogError(std::exception_ptr error) override;
  const std::string& ErrorLogFile() const { return errorLog_.FileName(); }

 protected:
  // Shows one error to the user (class name, message; written: whether it is in the
  // error log) in a modal box; tests show it elsewhere.
  virtual void ShowError(const QString& className, const QString& message, bool written);

 private:
  toolkit::ErrorLog errorLog_;
  bool showing_ = false;  // errors raised while a box is open are only logged
};

}  // namespace traffic
