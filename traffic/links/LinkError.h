#pragma once
// A socket or port error of a receiver link that was up (a reset connection, say): the
// error box and the program's error file are where it belongs.
#include "toolkit/Error.h"

namespace traffic {

class LinkError : public toolkit::Error {
 public:
  using Error::Error;
  const char* ClassName() const override { return "ESocketError"; }
};

}  // namespace traffic
