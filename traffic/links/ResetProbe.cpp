#include "traffic/links/ResetProbe.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

namespace traffic {

void ResetProbe::Watch(qintptr descriptor) {
  Release();
  if (descriptor >= 0) fd_ = ::fcntl(static_cast<int>(descriptor), F_DUPFD_CLOEXEC, 0);
}

// An orderly close leaves the socket waiting for our side to close too (CLOSE_WAIT);
// a reset drops it to CLOSE at once.
bool ResetProbe::WasReset() const {
  if (fd_ < 0) return false;
  tcp_info info{};
  socklen_t size = sizeof info;
  if (::getsockopt(fd_, IPPROTO_TCP, TCP_INFO, &info, &size) != 0) return false;
  return info.tcpi_state == TCP_CLOSE;
}

void ResetProbe::Release() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

}  // namespace traffic
