#pragma once
// An error reporter that keeps what it is told, as "ClassName: message": the errors it
// would show (Reported) and those it would only write to the error file (Logged).
#include <QString>
#include <QStringList>
#include <exception>
#include <string>

#include "toolkit/ErrorLog.h"
#include "traffic/ErrorReporter.h"

class RecordingErrors : public traffic::ErrorReporter {
 public:
  void ReportError(std::exception_ptr error) override { Reported << Text(error); }
  bool LogError(std::exception_ptr error) override {
    Logged << Text(error);
    return true;
  }
  QStringList Reported;
  QStringList Logged;

 private:
  static QString Text(std::exception_ptr error) {
    std::string className, message;
    toolkit::DescribeError(error, className, message);
    return QString::fromLatin1(className + ": " + message);
  }
};
