#pragma once
// An error reporter that keeps what it is told, as "ClassName: message".
#include <QString>
#include <QStringList>
#include <exception>
#include <string>

#include "toolkit/ErrorLog.h"
#include "traffic/ErrorReporter.h"

class RecordingErrors : public traffic::ErrorReporter {
 public:
  void ReportError(std::exception_ptr error) override {
    std::string className, message;
    toolkit::DescribeError(error, className, message);
    Reported << QString::fromLatin1(className + ": " + message);
  }
  QStringList Reported;
};
