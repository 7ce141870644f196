/*
 * Splits the typed Find text at spaces and tabs into upper-case words, then keeps a row when every
 * word occurs, as any part, in at least one of its three texts.
 */
#include "traffic/core/FindFilter.h"

#include <algorithm>

#include "toolkit/Text.h"

namespace traffic {

namespace {

constexpr std::string_view Blanks = " \t";

char UpperChar(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - ('a' - 'A')) : c; }

// word (upper case) within text, letters compared without case.
bool Contains(std::string_view text, const std::string& word) {
  // Only the text side is upper-cased here; the words were upper-cased once when the filter was
  // built.
  const auto found =
      std::search(text.begin(), text.end(), word.begin(), word.end(), [](char t, char w) { return UpperChar(t) == w; });
  return found != text.end();
}

}  // namespace

FindFilter::FindFilter(std::string_view text) {
  // "  temp 345678" gives TEMP and 345678; at the last word end is npos, so substr takes the rest
  // and the loop ends.
  std::size_t start = text.find_first_not_of(Blanks);
  while (start != std::string_view::npos) {
    const std::size_t end = text.find_first_of(Blanks, start);
    words_.push_back(toolkit::UpperAscii(std::string(text.substr(start, end - start))));
    start = text.find_first_not_of(Blanks, end);
  }
}

bool FindFilter::Matches(std::string_view serialText, std::string_view name, std::string_view kind) const {
  // With no words all_of is true, so an empty filter keeps every row.
  return std::all_of(words_.begin(), words_.end(), [&](const std::string& word) {
    return Contains(serialText, word) || Contains(name, word) || Contains(kind, word);
  });
}

}  // namespace traffic
