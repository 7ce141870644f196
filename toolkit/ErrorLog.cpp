/*
 * Builds the error-log line for a caught exception and appends it to a file. DescribeError turns
 * an exception_ptr into a class name and message, and FormatErrorLogLine stamps them with the
 * clock's time. ErrorLog::Append then opens, writes and closes the file on every call.
 */
#include "toolkit/ErrorLog.h"

#include <cxxabi.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <typeinfo>

#include "toolkit/Error.h"
#include "toolkit/Paths.h"

namespace toolkit {

namespace {

const char* const ErrorLogDatePattern = "mm/dd/yy, hh:nn:ss:zzz,";
const char* const ErrorLogExt = ".err";

std::string Demangle(const char* mangled) {
  int status = 0;
  // The demangler returns a malloc'd buffer, which the unique_ptr frees; when demangling fails,
  // the mangled name is kept.
  std::unique_ptr<char, decltype(&std::free)> name(abi::__cxa_demangle(mangled, nullptr, nullptr, &status), &std::free);
  return status == 0 && name ? std::string(name.get()) : std::string(mangled);
}

const Clock& SystemClock() {
  static const LocalClock clock;
  return clock;
}

}  // namespace

std::string FormatErrorLogLine(DateTime when, const std::string& className, const std::string& message) {
  return FormatDateTime(ErrorLogDatePattern, when) + "  Error Class: " + className + "," +
         "  Error Message: " + message + "\r\n";
}

void DescribeError(std::exception_ptr error, std::string& className, std::string& message) {
  className = "Unknown";
  message = "unknown error";
  if (!error) return;
  try {
    // Error must be caught before std::exception, which it derives from, or ClassName() would
    // never be used.
    std::rethrow_exception(error);
  } catch (const Error& e) {
    className = e.ClassName();
    message = e.what();
  } catch (const std::exception& e) {
    className = Demangle(typeid(e).name());
    message = e.what();
  } catch (...) {
  }
}

ErrorLog::ErrorLog(std::string fileName, const Clock* clock)
    : fileName_(fileName.empty() ? ReplaceExtension(ProgramPath(), ErrorLogExt) : std::move(fileName)),
      clock_(clock ? clock : &SystemClock()) {}

bool ErrorLog::Append(const std::string& className, const std::string& message) const {
  const std::string line = FormatErrorLogLine(clock_->Now(), className, message);
  std::FILE* f = std::fopen(fileName_.c_str(), "ab");
  if (!f) return false;
  const bool written = std::fwrite(line.data(), 1, line.size(), f) == line.size();
  // Both a short write and a failed close count as failure.
  return std::fclose(f) == 0 && written;
}

bool ErrorLog::Append(std::exception_ptr error) const {
  std::string className, message;
  DescribeError(error, className, message);
  return Append(className, message);
}

bool DeliverLogged(const std::function<bool()>& deliver, const ErrorLog& log) {
  try {
    return deliver();
  } catch (...) {
    log.Append(std::current_exception());
  }
  return false;
}

}  // namespace toolkit
