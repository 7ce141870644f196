/*
 * Byte-level text helpers: a checked signed 32-bit decimal parser with a defaulting wrapper,
 * ASCII-only upper-casing and case-insensitive comparison that share one folding helper, blank
 * trimming, and reading and writing of fixed-width NUL-padded record fields.
 */
#include "toolkit/Text.h"

#include <climits>
#include <cstring>

namespace toolkit {

namespace {

// Only bytes 'a'..'z' fold; bytes of 128 and above pass through unchanged, so multi-byte UTF-8
// sequences are never altered.
unsigned char UpperByte(unsigned char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<unsigned char>(c - 'a' + 'A') : c;
}

}  // namespace

bool TryStrToInt(std::string_view text, int32_t& value) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  if (i == text.size()) return false;
  // Accumulate as a negative number: its range holds INT32_MIN.
  int64_t acc = 0;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c < '0' || c > '9') return false;
    acc = acc * 10 - (c - '0');
    if (acc < INT32_MIN) return false;
  }
  // Worked: "2147483648" reaches acc = -2147483648, which passes the INT32_MIN check but fails
  // here, while "-2147483648" yields INT32_MIN; value is written only on success.
  if (!negative && -acc > INT32_MAX) return false;
  value = static_cast<int32_t>(negative ? acc : -acc);
  return true;
}

int32_t StrToIntDef(const std::string& text, int32_t def) {
  int32_t v = 0;
  return TryStrToInt(text, v) ? v : def;
}

std::string UpperAscii(std::string s) {
  for (char& c : s) c = static_cast<char>(UpperByte(static_cast<unsigned char>(c)));
  return s;
}

int CompareTextAscii(std::string_view a, std::string_view b) {
  const std::size_t n = a.size() < b.size() ? a.size() : b.size();
  for (std::size_t i = 0; i < n; ++i) {
    const int ca = UpperByte(static_cast<unsigned char>(a[i]));
    const int cb = UpperByte(static_cast<unsigned char>(b[i]));
    // Worked: "abc" against "ABD" gives 'C' - 'D' = -1; "ab" against "ABC" ties on two bytes and
    // the shorter one sorts first.
    if (ca != cb) return ca - cb;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

std::string Trim(const std::string& text, std::string_view blanks) {
  const std::size_t first = text.find_first_not_of(blanks);
  // An empty text, or one made only of blanks, yields "".
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

void TrimAtNul(std::string& s) {
  const std::size_t nul = s.find('\0');
  if (nul != std::string::npos) s.resize(nul);
}

std::string FieldText(const char* field, std::size_t width) {
  // memchr stops at width, so a field filled to its last byte with no NUL is read as exactly width
  // bytes.
  const void* nul = std::memchr(field, '\0', width);
  const std::size_t len = nul ? static_cast<std::size_t>(static_cast<const char*>(nul) - field) : width;
  return std::string(field, len);
}

void SetField(char* field, std::size_t width, const std::string& text) {
  // A text of width bytes or more is cut to width and stored without a NUL, and FieldText reads it
  // back whole.
  const std::size_t len = text.size() < width ? text.size() : width;
  std::memcpy(field, text.data(), len);
  // Zero the rest too, so that a record holds no stale bytes of an earlier text.
  if (len < width) std::memset(field + len, 0, width - len);
}

}  // namespace toolkit
