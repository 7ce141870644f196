#pragma once
// A datagram socket that cannot be bound, joined or sent on. Discover.err names it
// "EUDPError".
#include "toolkit/Error.h"

namespace discover {

class UdpError : public toolkit::Error {
 public:
  using toolkit::Error::Error;
  const char* ClassName() const override { return "EUDPError"; }
};

}  // namespace discover
