#pragma once
// Splits one text at a single separator character into numbered fields.
#include <string>
#include <vector>

#include "untUtils.h"

class ETokenError : public Exception {
 public:
  using Exception::Exception;
  const char* ClassName() const override { return "ETokenError"; }
};

using TStringList = std::vector<std::string>;

// Clears target and fills it with the fields of text; separator must be one character.
TStringList& Tokenize(const std::string& text, const std::string& separator, TStringList& target);

class TToken {
 public:
  TToken(const std::string& text, char separator);
  int Count() const { return static_cast<int>(fields_.size()); }
  // Field index (1-based); "" outside 1..Count.
  std::string Token(int index) const;
  void SetSeparator(char separator);
  void SetText(const std::string& text);

 private:
  char separator_ = ',';
  TStringList fields_;
};
