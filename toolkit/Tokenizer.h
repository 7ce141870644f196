#pragma once
// Splits one text at a single separator character into numbered fields.
#include <string>
#include <vector>

#include "toolkit/Error.h"

namespace toolkit {

class TokenError : public Error {
 public:
  using Error::Error;
  const char* ClassName() const override { return "ETokenError"; }
};

using StringList = std::vector<std::string>;

// Clears target and fills it with the fields of text; separator must be one character.
StringList& Tokenize(const std::string& text, const std::string& separator, StringList& target);

class Tokenizer {
 public:
  Tokenizer(const std::string& text, char separator);
  int Count() const { return static_cast<int>(fields_.size()); }
  // Field index (1-based); "" outside 1..Count.
  std::string Token(int index) const;
  void SetSeparator(char separator);
  void SetText(const std::string& text);

 private:
  char separator_ = ',';
  StringList fields_;
};

}  // namespace toolkit
