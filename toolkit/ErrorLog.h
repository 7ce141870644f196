#pragma once
// The error log of a program: one line per unhandled error, appended to a file beside
// the program ("<program>.err"), never truncated. Used by both programs' error handlers.
#include <exception>
#include <functional>
#include <string>

#include "toolkit/Clock.h"

namespace toolkit {

// "mm/dd/yy, hh:nn:ss:zzz,  Error Class: <cls>,  Error Message: <msg>" + CR LF.
std::string FormatErrorLogLine(DateTime when, const std::string& className, const std::string& message);

// Class name and message of a caught error: ClassName() of our own Error classes,
// the demangled type name of other std::exception classes, "Unknown" otherwise.
void DescribeError(std::exception_ptr error, std::string& className, std::string& message);

class ErrorLog {
 public:
  // fileName empty: the running program's path with the extension ".err".
  explicit ErrorLog(std::string fileName = "", const Clock* clock = nullptr);
  const std::string& FileName() const { return fileName_; }

  // Appends one line, creating the file when missing. False when the file cannot be
  // written: the logger has nowhere else to report, so the caller decides.
  bool Append(const std::string& className, const std::string& message) const;
  bool Append(std::exception_ptr error) const;

 private:
  std::string fileName_;
  const Clock* clock_;
};

// Runs one event delivery (an application's notify); an error that escapes it is
// appended to log and swallowed, and the delivery counts as not handled.
bool DeliverLogged(const std::function<bool()>& deliver, const ErrorLog& log);

}  // namespace toolkit
