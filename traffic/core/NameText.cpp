#include "traffic/core/NameText.h"

#include <algorithm>

namespace traffic {

void StoreName(char* field, std::size_t width, std::string_view name, std::size_t maxLen) {
  const std::size_t n = std::min({name.size(), maxLen, width});
  std::transform(name.begin(), name.begin() + static_cast<std::ptrdiff_t>(n), field, StoredNameChar);
  if (n < width) field[n] = '\0';
}

void AssignStoredName(std::string& text, std::string_view name) {
  text.assign(name);
  std::transform(text.begin(), text.end(), text.begin(), StoredNameChar);
}

bool IsStoredName(std::string_view stored, std::string_view received) {
  // With four iterators, texts of different lengths are never equal, and each received byte is
  // mapped before comparing.
  return std::equal(stored.begin(), stored.end(), received.begin(), received.end(),
                    [](char s, char r) { return s == StoredNameChar(r); });
}

}  // namespace traffic
