#pragma once
// Quoting of text columns in the comma-separated files (log and export).
#include <string>
#include <string_view>

namespace traffic {

// text enclosed in double quotes, each double quote inside doubled (RFC 4180), so
// that a name holding a quote still reads back as one column; appended to out.
inline void AppendCsvQuoted(std::string& out, std::string_view text) {
  out += '"';
  for (std::size_t from = 0;;) {
    const std::size_t quote = text.find('"', from);
    if (quote == std::string_view::npos) {
      out.append(text.substr(from));
      break;
    }
    out.append(text.substr(from, quote + 1 - from));
    out += '"';
    from = quote + 1;
  }
  out += '"';
}

inline std::string CsvQuote(const std::string& text) {
  std::string out;
  out.reserve(text.size() + 2);
  AppendCsvQuoted(out, text);
  return out;
}

}  // namespace traffic
