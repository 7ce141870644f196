#pragma once
// Where a command reports what it failed with: the application writes the error to the
// program's ".err" file and shows it. Commands catch at their own boundary, so no
// exception crosses Qt's signal dispatch.
#include <exception>

namespace traffic {

class ErrorReporter {
 public:
  virtual ~ErrorReporter() = default;
  virtual void ReportError(std::exception_ptr error) = 0;
  // Writes the error to the program's error file without showing it, for failures the
  // window shows in its own way. False when it was not written.
  virtual bool LogError(std::exception_ptr error) {
    (void)error;
    return false;
  }

  // Runs a command; whatever it throws is reported here instead.
  template <typename Command>
  void Guard(Command&& command) {
    try {
      command();
    } catch (...) {
      ReportError(std::current_exception());
    }
  }
};

}  // namespace traffic
