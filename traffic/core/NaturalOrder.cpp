#include "traffic/core/NaturalOrder.h"

#include <cstddef>

namespace traffic {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

int UpperByte(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return byte >= 'a' && byte <= 'z' ? byte - ('a' - 'A') : byte;
}

// The list's text order over whole texts.
int CompareText(std::string_view a, std::string_view b) {
  const std::size_t n = a.size() < b.size() ? a.size() : b.size();
  for (std::size_t i = 0; i < n; ++i) {
    const int diff = UpperByte(a[i]) - UpperByte(b[i]);
    if (diff != 0) return diff;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

// The digit run starting at i, without its leading zeros; i moves past the run.
std::string_view DigitRun(std::string_view text, std::size_t& i) {
  while (i < text.size() && text[i] == '0') ++i;
  const std::size_t start = i;
  while (i < text.size() && IsDigit(text[i])) ++i;
  return text.substr(start, i - start);
}

// Two numbers of any length: more significant digits is larger, else digit by digit.
int CompareNumbers(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  return a.compare(b);
}

}  // namespace

int CompareNaturalText(std::string_view a, std::string_view b) {
  std::size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    if (IsDigit(a[i]) && IsDigit(b[j])) {
      const int diff = CompareNumbers(DigitRun(a, i), DigitRun(b, j));
      if (diff != 0) return diff;
      continue;
    }
    // A digit against another byte: every number sits where its digits sit in the
    // text order, so the first bytes decide.
    const int diff = UpperByte(a[i]) - UpperByte(b[j]);
    if (diff != 0) return diff;
    ++i;
    ++j;
  }
  if (i < a.size()) return 1;
  if (j < b.size()) return -1;
  return CompareText(a, b);
}

}  // namespace traffic
