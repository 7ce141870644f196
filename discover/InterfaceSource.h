#pragma once
// Where the discovery pass learns the machine's own subnets: the system's interfaces, or
// in tests a list of their own (so that no test sweeps or broadcasts on a real network).
#include <vector>

#include "discover/core/Subnets.h"

namespace discover {

class InterfaceSource {
 public:
  virtual ~InterfaceSource() = default;
  // The IPv4 addresses of the interfaces that are up and running, loopbacks left out.
  virtual std::vector<LocalInterface> UpInterfaces() const = 0;
};

}  // namespace discover
