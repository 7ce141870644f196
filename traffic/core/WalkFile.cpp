/*
 * Keeps every walk row in memory and puts on disk those not yet there. After a successful write,
 * Flush only appends the rows from written_ on. A failure or a MoveTo sets rewrite_, so the next
 * write truncates the file and writes everything again, header first. Add flushes on every row, so
 * a failing file is retried with each reception.
 */
#include "traffic/core/WalkFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "traffic/core/WalkTest.h"

namespace traffic {

namespace {
constexpr const char* LineEnd = "\r\n";
}  // namespace

WalkFile::WalkFile(std::string path) : path_(std::move(path)) { rows_.emplace_back(WalkCsvHeader); }

void WalkFile::Add(const std::string& row) {
  rows_.push_back(row);
  Flush();
}

bool WalkFile::Flush() {
  if (!rewrite_ && written_ == rows_.size()) return true;
  // Example: with the header and 2 rows on disk, written_ is 3. When a fourth row is added, "ab"
  // writes only rows_[3].
  const int error = rewrite_ ? Write("wb", 0) : Write("ab", written_);
  if (error == 0) {
    written_ = rows_.size();
    rewrite_ = false;
    problem_.clear();
    return true;
  }
  // After a failure, Unwritten counts every row except the header. With 5 rows plus the header, it
  // says 5.
  written_ = 0;
  rewrite_ = true;
  problem_ = "Unable to write walk file " + path_ + ": " + std::strerror(error) + ". The " +
             std::to_string(Unwritten()) +
             " rows not written are kept and written as soon as the file can be written; or choose another file.";
  return false;
}

// The old file is neither read nor copied. The whole walk is written from memory to the new path.
void WalkFile::MoveTo(std::string path) {
  path_ = std::move(path);
  rewrite_ = true;
  written_ = 0;
  Flush();
}

// 0, or the error that stopped the write.
int WalkFile::Write(const char* mode, std::size_t from) {
  // errno is cleared first, so a failure that sets no errno reports EIO and not a stale code.
  errno = 0;
  std::FILE* file = std::fopen(path_.c_str(), mode);
  if (!file) return errno != 0 ? errno : EIO;
  int error = 0;
  for (std::size_t i = from; error == 0 && i < rows_.size(); ++i) {
    if (std::fputs(rows_[i].c_str(), file) < 0 || std::fputs(LineEnd, file) < 0) error = errno != 0 ? errno : EIO;
  }
  // A failed close counts as a failed write, since buffered rows may reach the disk only at close.
  if (std::fclose(file) != 0 && error == 0) error = errno != 0 ? errno : EIO;
  return error;
}

}  // namespace traffic
