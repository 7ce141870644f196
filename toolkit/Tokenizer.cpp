#include "toolkit/Tokenizer.h"

#include <cstdio>

namespace toolkit {

namespace {

TokenError SeparatorError(int code) {
  char msg[64];
  std::snprintf(msg, sizeof msg, "Invalid token separator specified [#%d].", code);
  return TokenError(msg);
}

}  // namespace

StringList& Tokenize(const std::string& text, const std::string& separator, StringList& target) {
  // The length check is made before target is touched: on error it keeps its fields.
  if (separator.size() != 1) throw SeparatorError(0);
  const char sep = separator[0];
  target.clear();
  std::string field;
  for (char c : text) {
    if (c == sep) {
      target.push_back(std::move(field));
      field.clear();
    } else {
      field += c;
    }
  }
  // A non-empty text always yields its last field, even an empty one after a
  // trailing separator; an empty text yields none.
  if (!text.empty()) target.push_back(std::move(field));
  return target;
}

Tokenizer::Tokenizer(const std::string& text, char separator) {
  SetSeparator(separator);
  SetText(text);
}

std::string Tokenizer::Token(int index) const {
  if (index < 1 || index > Count()) return {};
  return fields_[static_cast<std::size_t>(index - 1)];
}

void Tokenizer::SetSeparator(char separator) {
  if (separator == '\0') throw SeparatorError(static_cast<unsigned char>(separator));
  separator_ = separator;
}

void Tokenizer::SetText(const std::string& text) { Tokenize(text, std::string(1, separator_), fields_); }

}  // namespace toolkit
