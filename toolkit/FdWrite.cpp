/*
 * Loops write() until every byte is taken: an interrupted call is retried, while an error or a
 * zero-byte write ends it with false.
 */
#include "toolkit/FdWrite.h"

#include <cerrno>
#include <unistd.h>

namespace toolkit {

bool WriteAll(int fd, const std::string& data) {
  std::size_t done = 0;
  while (done < data.size()) {
    const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace toolkit
