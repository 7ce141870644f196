#include "traffic/core/CaptureWriter.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "toolkit/Error.h"
#include "toolkit/FdWrite.h"

namespace traffic {

namespace {
constexpr std::size_t FlushAtBytes = 64 * 1024;  // a few hundred records per write
constexpr mode_t NewFileMode = 0666;             // narrowed by the umask

// True when the file's first bytes are the header line.
bool StartsAsCapture(int fd) {
  char head[CaptureHeader.size() + 2] = {};
  const ssize_t n = ::pread(fd, head, sizeof head, 0);
  if (n < static_cast<ssize_t>(CaptureHeader.size() + 1)) return false;
  if (std::string_view(head, CaptureHeader.size()) != CaptureHeader) return false;
  const char after = head[CaptureHeader.size()];
  return after == '\n' || (after == '\r' && n == static_cast<ssize_t>(sizeof head) && head[sizeof head - 1] == '\n');
}

bool EndsWithLineEnd(int fd, off_t size) {
  char last = 0;
  return ::pread(fd, &last, 1, size - 1) == 1 && last == '\n';
}
}  // namespace

CaptureWriter::CaptureWriter(const std::string& path) : path_(path) {
  fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC, NewFileMode);
  if (fd_ < 0) Fail(std::string("cannot be opened: ") + std::strerror(errno));
  struct stat st {};
  if (::fstat(fd_, &st) != 0) Fail(std::string("cannot be read: ") + std::strerror(errno));
  if (st.st_size == 0) {
    Append(CaptureHeader);
    Append("\n");
    Flush();
    return;
  }
  if (!StartsAsCapture(fd_)) {
    ::close(fd_);
    fd_ = -1;
    Fail("is not a Traffic capture file. Choose a new file or an existing capture");
  }
  // A recording cut off in the middle of a record: the next one starts on its own line.
  if (!EndsWithLineEnd(fd_, st.st_size)) Append("\n");
}

CaptureWriter::~CaptureWriter() {
  try {
    Close();
  } catch (const toolkit::Error&) {
    // Nobody left to tell: whoever needed to know called Close or Flush.
  }
}

void CaptureWriter::Write(const CaptureRecord& record) {
  AppendCaptureRecord(buffer_, record);
  ++count_;
  if (buffer_.size() >= FlushAtBytes) Flush();
}

void CaptureWriter::WriteComment(std::string_view text) {
  Append(std::string_view(&CaptureCommentMark, 1));
  Append(" ");
  Append(text);
  Append("\n");
}

void CaptureWriter::Append(std::string_view text) { buffer_.append(text); }

void CaptureWriter::Flush() {
  if (buffer_.empty() || fd_ < 0) return;
  struct stat st {};
  const bool sized = ::fstat(fd_, &st) == 0;
  const bool written = toolkit::WriteAll(fd_, buffer_);
  const int error = errno;
  buffer_.clear();
  if (written) return;
  // Half a record would glue the next one to it: cut the file back.
  if (sized && ::ftruncate(fd_, st.st_size) != 0) { /* the record is malformed then; reading skips it */
  }
  Fail(std::string("cannot be written: ") + std::strerror(error) + ". Free some space or record to another disk");
}

void CaptureWriter::Close() {
  if (fd_ < 0) return;
  try {
    Flush();
  } catch (...) {
    ::close(fd_);
    fd_ = -1;
    throw;
  }
  ::close(fd_);
  fd_ = -1;
}

void CaptureWriter::Fail(const std::string& what) const {
  throw toolkit::Error("The capture file " + path_ + " " + what + ".");
}

}  // namespace traffic
