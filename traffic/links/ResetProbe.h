#pragma once
#include <QtGlobal>

namespace traffic {

// Tells a connection the peer reset from one it closed in order. Qt reports both as
// "remote host closed" and closes its descriptor at once; a second descriptor of the
// same socket keeps the kernel's verdict readable until it is released.
class ResetProbe {
 public:
  ResetProbe() = default;
  ResetProbe(const ResetProbe&) = delete;
  ResetProbe& operator=(const ResetProbe&) = delete;
  ~ResetProbe() { Release(); }

  void Watch(qintptr descriptor);
  // True when the watched connection ended with a reset.
  [[nodiscard]] bool WasReset() const;
  // Must come before the socket is closed on our side: while held, the connection
  // stays open in the kernel.
  void Release();

 private:
  int fd_ = -1;
};

}  // namespace traffic
