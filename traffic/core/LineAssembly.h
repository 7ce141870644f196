#pragma once
// Cuts a received byte stream into carriage-return-terminated lines.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace traffic {

class LineAssembly {
 public:
  // Unterminated text kept while waiting for its carriage return: far above the
  // longest valid line (letters, 28 digits, entry number and two 33-character names),
  // so a line split anywhere survives, while endless garbage stays bounded.
  static constexpr std::size_t MaxPending = 512;
  // A flood chunk grows the buffer; above this much room it is handed back, so one
  // megabyte of garbage is not held for the rest of the run.
  static constexpr std::size_t MaxIdleCapacity = 64 * 1024;

  // Appends a chunk and returns every complete line that is not empty (without its
  // CR), in order: short ones too, so that a capture keeps them and the decoder counts
  // them as malformed. A line feed after a CR stays at the start of the next line.
  [[nodiscard]] std::vector<std::string> Append(std::string_view bytes);
  void Clear() {
    pending_.clear();
    overflowing_ = false;
  }
  const std::string& Pending() const { return pending_; }
  // More than MaxPending bytes came since the last carriage return, and the oldest
  // were dropped: the sender does not end its lines with CR.
  bool Overflowing() const { return overflowing_; }

 private:
  std::string pending_;
  bool overflowing_ = false;
};

}  // namespace traffic
