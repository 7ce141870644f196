#pragma once
// Quoting of text columns in the comma-separated files (log and export).
#include <string>

namespace traffic {

// text enclosed in double quotes, each double quote inside doubled (RFC 4180), so
// that a name holding a quote still reads back as one column.
inline std::string CsvQuote(const std::string& text) {
  std::string out;
  out.reserve(text.size() + 2);
  out += '"';
  for (const char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
  return out;
}

}  // namespace traffic
