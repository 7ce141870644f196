#pragma once
// The sensor list's Find box: which rows a typed text leaves in view. It only hides
// rows; the statistics go on for every sensor.
#include <string>
#include <string_view>
#include <vector>

namespace traffic {

class FindFilter {
 public:
  FindFilter() = default;
  // The typed text, split at blanks into words.
  explicit FindFilter(std::string_view text);

  // No word typed: every row matches.
  [[nodiscard]] bool Empty() const { return words_.empty(); }
  // Every word is found somewhere in the serial number text, the name or the kind
  // (letters a..z without regard to case; a part of a word is enough, so "345678"
  // finds serial 0000000010345678 and "temp" every Temperature sensor).
  [[nodiscard]] bool Matches(std::string_view serialText, std::string_view name, std::string_view kind) const;

 private:
  std::vector<std::string> words_;  // upper case
};

}  // namespace traffic
