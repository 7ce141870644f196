#pragma once
// Folds a message repeated back to back into one line with a count: a site with more
// sensors than the model holds says "Unable to add sensor" with every reading, and the
// log pane must not grow with each one.
#include <cstdint>
#include <string>

namespace traffic {

class RepeatFolder {
 public:
  // How often message has now come in a row: 1 for one that differs from the one
  // before. Empty messages (blank separator lines) are never folded.
  uint64_t Add(const std::string& message);
  void Clear();

 private:
  std::string last_;
  uint64_t count_ = 0;
};

// "message (×count)"; the message alone for a count of 1. Latin-1, like every text of
// the log pane.
std::string FoldedText(const std::string& message, uint64_t count);

}  // namespace traffic
