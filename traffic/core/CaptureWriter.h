#pragma once
// Records received lines into a capture file (format in CaptureFormat.h). Records wait
// in a buffer and reach the file at Flush, Close, or when the buffer is full.
#include <cstdint>
#include <string>
#include <string_view>

#include "traffic/core/CaptureFormat.h"

namespace traffic {

class CaptureWriter {
 public:
  // Opens path for recording: a new or empty file gets the header line; an existing
  // capture goes on at its end, so a restarted recording loses nothing. Throws
  // toolkit::Error naming the file when it cannot be written or is no capture.
  explicit CaptureWriter(const std::string& path);
  ~CaptureWriter();  // flushes what it can
  CaptureWriter(const CaptureWriter&) = delete;
  CaptureWriter& operator=(const CaptureWriter&) = delete;

  void Write(const CaptureRecord& record);
  // A "#" line; text must not hold a line end.
  void WriteComment(std::string_view text);
  // Throws toolkit::Error when the file refuses the records (they are dropped then).
  void Flush();
  void Close();

  const std::string& Path() const { return path_; }
  // Records written since opening.
  uint64_t Count() const { return count_; }

 private:
  void Append(std::string_view text);
  [[noreturn]] void Fail(const std::string& what) const;

  std::string path_;
  int fd_ = -1;
  std::string buffer_;
  uint64_t count_ = 0;
};

}  // namespace traffic
