#pragma once
// The system's interfaces through QNetworkInterface, asked anew on every call: a cable
// plugged in after the start counts.
#include "discover/InterfaceSource.h"

namespace discover {

class SystemInterfaces : public InterfaceSource {
 public:
  std::vector<LocalInterface> UpInterfaces() const override;
};

}  // namespace discover
