#pragma once
// Reads a capture file record by record (format in CaptureFormat.h), a block of the
// file at a time: memory stays flat however long the capture.
#include <cstdint>
#include <string>
#include <vector>

#include "traffic/core/CaptureFormat.h"

namespace traffic {

class CaptureReader {
 public:
  // Throws toolkit::Error naming the file when it cannot be read or does not begin
  // with the header line.
  explicit CaptureReader(const std::string& path);
  ~CaptureReader();
  CaptureReader(const CaptureReader&) = delete;
  CaptureReader& operator=(const CaptureReader&) = delete;

  enum class Step { Record, Malformed, End };
  // The next record; comments are skipped. Malformed: Problem() says what is wrong
  // with the line at LineNumber(), which the next call skips. Throws toolkit::Error
  // when the file cannot be read further.
  Step Next();
  const CaptureRecord& Record() const { return record_; }
  int64_t LineNumber() const { return lineNumber_; }
  const char* Problem() const { return problem_; }

  const std::string& Path() const { return path_; }
  // How far the reading is: bytes taken from the file out of its size at opening.
  uint64_t BytesRead() const { return consumed_; }
  uint64_t FileSize() const { return fileSize_; }

 private:
  // The next line without its LF (and a CR before it: a file that went through an
  // editor that writes CR LF); false at the end of the file.
  bool NextLine(std::string_view& line);
  bool Fill();
  [[noreturn]] void Fail(const std::string& what) const;

  std::string path_;
  int fd_ = -1;
  std::vector<char> block_;
  std::size_t begin_ = 0;  // unread bytes are block_[begin_, end_)
  std::size_t end_ = 0;
  bool atEof_ = false;
  uint64_t consumed_ = 0;
  uint64_t fileSize_ = 0;
  int64_t lineNumber_ = 0;
  const char* problem_ = nullptr;
  CaptureRecord record_;
};

}  // namespace traffic
