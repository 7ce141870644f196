#include "traffic/core/CaptureReader.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "toolkit/Error.h"

namespace traffic {

namespace {
constexpr std::size_t BlockBytes = 1 << 20;
// A small file takes a block its own size: opening a capture of a few records does not
// fill a megabyte with zeros.
constexpr std::size_t SmallestBlockBytes = 256;
// A line this long is no record of a received line: the file is something else.
constexpr std::size_t MaxLineBytes = 16 << 20;
}  // namespace

CaptureReader::CaptureReader(const std::string& path) : path_(path) {
  fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd_ < 0) Fail(std::string("cannot be opened: ") + std::strerror(errno));
  struct stat st {};
  const bool regular = ::fstat(fd_, &st) == 0 && S_ISREG(st.st_mode);
  if (regular) fileSize_ = static_cast<uint64_t>(st.st_size);
  // One byte more than the file: the read that finds its end needs no larger block.
  block_.resize(regular ? std::clamp<std::size_t>(fileSize_ + 1, SmallestBlockBytes, BlockBytes) : BlockBytes);
  std::string_view first;
  if (!NextLine(first) || first != CaptureHeader) {
    ::close(fd_);
    fd_ = -1;
    Fail("is not a Traffic capture file: its first line is not \"" + std::string(CaptureHeader) + "\"");
  }
}

CaptureReader::~CaptureReader() {
  if (fd_ >= 0) ::close(fd_);
}

CaptureReader::Step CaptureReader::Next() {
  std::string_view line;
  while (NextLine(line)) {
    if (!line.empty() && line.front() == CaptureCommentMark) continue;
    problem_ = ParseCaptureRecord(line, record_);
    return problem_ ? Step::Malformed : Step::Record;
  }
  problem_ = nullptr;
  return Step::End;
}

bool CaptureReader::NextLine(std::string_view& line) {
  for (;;) {
    const char* data = block_.data();
    const void* lf = std::memchr(data + begin_, '\n', end_ - begin_);
    std::size_t length = 0;
    std::size_t taken = 0;
    if (lf) {
      length = static_cast<std::size_t>(static_cast<const char*>(lf) - (data + begin_));
      taken = length + 1;
    } else if (atEof_) {
      if (begin_ == end_) return false;
      length = taken = end_ - begin_;  // the last line has no LF
    } else {
      if (!Fill()) atEof_ = true;
      continue;
    }
    line = std::string_view(data + begin_, length);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    begin_ += taken;
    consumed_ += taken;
    ++lineNumber_;
    return true;
  }
}

// Moves the unread rest to the front and reads behind it; false at the end of the file.
bool CaptureReader::Fill() {
  const std::size_t rest = end_ - begin_;
  if (begin_ > 0) std::memmove(block_.data(), block_.data() + begin_, rest);
  begin_ = 0;
  end_ = rest;
  if (end_ == block_.size()) {
    if (block_.size() >= MaxLineBytes)
      Fail("has a line longer than " + std::to_string(MaxLineBytes >> 20) + " MiB at line " +
           std::to_string(lineNumber_ + 1) + ": it is no capture");
    block_.resize(block_.size() * 2);
  }
  for (;;) {
    const ssize_t n = ::read(fd_, block_.data() + end_, block_.size() - end_);
    if (n > 0) {
      end_ += static_cast<std::size_t>(n);
      return true;
    }
    if (n == 0) return false;
    if (errno != EINTR) Fail(std::string("cannot be read: ") + std::strerror(errno));
  }
}

void CaptureReader::Fail(const std::string& what) const {
  throw toolkit::Error("The capture file " + path_ + " " + what + ".");
}

}  // namespace traffic
