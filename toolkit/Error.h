#pragma once
// Base of every error this code raises. ClassName() is what the error logs write, so it
// keeps the names the log readers know ("Exception", "ETokenError", ...).
#include <stdexcept>

namespace toolkit {

class Error : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
  virtual const char* ClassName() const { return "Exception"; }
};

}  // namespace toolkit
