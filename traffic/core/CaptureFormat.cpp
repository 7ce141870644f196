/*
 * Converts capture records to and from one text line of four TAB-separated fields: the time, the
 * entry number, the link name and the received line. Names and lines are escaped so that TABs,
 * line ends and unprintable bytes cannot break that layout, and the parsers report bad input by
 * returning false or a message.
 */
#include "traffic/core/CaptureFormat.h"

#include <algorithm>
#include <array>

namespace traffic {

namespace {

constexpr char HexDigits[] = "0123456789ABCDEF";
constexpr unsigned char FirstPrintable = 0x20;
constexpr unsigned char LastPrintable = 0x7E;
constexpr std::size_t CaptureTimeLength = 23;  // "YYYY-MM-DD HH:MM:SS.mmm"
constexpr int MaxEntryDigits = 3;
constexpr int MaxEntry = 255;

// Uppercase is what AppendEscaped writes; -1 marks a byte that is no hex digit.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;  // a hand-edited file
  return -1;
}

void AppendDigits(std::string& out, int value, int width) {
  char digits[8];
  // Fills from the right with zero padding: 7 at width 3 gives "007"; only the low width digits of
  // a larger value are written.
  for (int i = width - 1; i >= 0; --i) {
    digits[i] = static_cast<char>('0' + value % 10);
    value /= 10;
  }
  out.append(digits, static_cast<std::size_t>(width));
}

// Digits at text[at .. at+width); -1 when any is not a digit.
int ReadDigits(std::string_view text, std::size_t at, int width) {
  int value = 0;
  for (int i = 0; i < width; ++i) {
    // Callers keep at + width within text; the length checks made before each call ensure it.
    const char c = text[at + static_cast<std::size_t>(i)];
    if (c < '0' || c > '9') return -1;
    value = value * 10 + (c - '0');
  }
  return value;
}

bool IsLeapYear(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int DaysInMonth(int y, int m) {
  constexpr std::array<int, 12> Days = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && IsLeapYear(y) ? 29 : Days[static_cast<std::size_t>(m - 1)];
}

bool ParseEntry(std::string_view text, uint8_t& entry) {
  // One to three digits, so "007" reads as 7, while 256 and "1000" are refused.
  if (text.empty() || text.size() > MaxEntryDigits) return false;
  const int value = ReadDigits(text, 0, static_cast<int>(text.size()));
  if (value < 0 || value > MaxEntry) return false;
  entry = static_cast<uint8_t>(value);
  return true;
}

}  // namespace

void AppendEscaped(std::string& out, std::string_view text) {
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    switch (c) {
      case '\\': out += "\\\\"; continue;
      // TAB and line ends are escaped so a field never holds the separator and a record stays on
      // one line.
      case '\t': out += "\\t"; continue;
      case '\n': out += "\\n"; continue;
      case '\r': out += "\\r"; continue;
      default: break;
    }
    if (byte >= FirstPrintable && byte <= LastPrintable) {
      out += c;
      continue;
    }
    // Any other byte becomes four characters: the byte 0xE9 is written as \xE9.
    out += "\\x";
    out += HexDigits[byte >> 4];
    out += HexDigits[byte & 0x0F];
  }
}

// Reverses AppendEscaped and also accepts lowercase hex; it returns false on an unknown or
// cut-short escape, with out already holding the text decoded before it.
bool AppendUnescaped(std::string& out, std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Plain bytes go across as one run: most lines hold no escape at all.
    const std::size_t escape = std::min(text.find('\\', i), text.size());
    out.append(text.substr(i, escape - i));
    i = escape;
    if (i == text.size()) break;
    // A backslash at the very end has nothing to escape.
    if (++i == text.size()) return false;
    switch (text[i]) {
      case '\\': out += '\\'; break;
      case 't': out += '\t'; break;
      case 'n': out += '\n'; break;
      case 'r': out += '\r'; break;
      case 'x': {
        if (text.size() - i < 3) return false;  // "x" and two digits
        const int hi = HexValue(text[i + 1]);
        const int lo = HexValue(text[i + 2]);
        if (hi < 0 || lo < 0) return false;
        out += static_cast<char>(hi * 16 + lo);
        // Skips the two digits, and the for loop's ++i then steps past them: "a\x41b" gives "aAb".
        i += 2;
        break;
      }
      default: return false;
    }
  }
  return true;
}

void AppendCaptureTime(std::string& out, toolkit::DateTime t) {
  int y, mo, d, h, mi, s, ms;
  toolkit::DecodeDateTime(t, y, mo, d, h, mi, s, ms);
  AppendDigits(out, y, 4);
  out += '-';
  AppendDigits(out, mo, 2);
  out += '-';
  AppendDigits(out, d, 2);
  out += ' ';
  AppendDigits(out, h, 2);
  out += ':';
  AppendDigits(out, mi, 2);
  out += ':';
  AppendDigits(out, s, 2);
  out += '.';
  AppendDigits(out, ms, 3);
}

bool ParseCaptureTime(std::string_view text, toolkit::DateTime& t) {
  if (text.size() != CaptureTimeLength) return false;
  if (text[4] != '-' || text[7] != '-' || text[10] != ' ' || text[13] != ':' || text[16] != ':' || text[19] != '.')
    return false;
  const int y = ReadDigits(text, 0, 4), mo = ReadDigits(text, 5, 2), d = ReadDigits(text, 8, 2);
  const int h = ReadDigits(text, 11, 2), mi = ReadDigits(text, 14, 2), s = ReadDigits(text, 17, 2);
  const int ms = ReadDigits(text, 20, 3);
  // mo is checked before DaysInMonth is called, so its table index stays in 0..11; a field holding
  // a non-digit reads as -1 and is refused here or on the next line.
  if (y < 1 || mo < 1 || mo > 12 || d < 1 || d > DaysInMonth(y, mo)) return false;
  // ms needs only a lower bound, because three digits cannot exceed 999.
  if (h < 0 || h > 23 || mi < 0 || mi > 59 || s < 0 || s > 59 || ms < 0) return false;
  t = toolkit::EncodeDateTime(y, mo, d, h, mi, s, ms);
  return true;
}

void AppendCaptureRecord(std::string& out, const CaptureRecord& record) {
  AppendCaptureTime(out, record.Time);
  out += CaptureFieldSeparator;
  // The entry is written in decimal without padding, the form ParseEntry reads.
  out += std::to_string(record.Origin.Entry);
  out += CaptureFieldSeparator;
  // Link names never hold such bytes, but a host typed in a dialog might: escaped,
  // the record keeps its four fields.
  AppendEscaped(out, record.Origin.Name);
  out += CaptureFieldSeparator;
  AppendEscaped(out, record.Line);
  out += '\n';
}

const char* ParseCaptureRecord(std::string_view text, CaptureRecord& record) {
  std::string_view fields[4];
  std::size_t start = 0;
  for (int i = 0; i < 3; ++i) {
    const std::size_t tab = text.find(CaptureFieldSeparator, start);
    if (tab == std::string_view::npos) return "fewer than four fields separated by TABs";
    fields[i] = text.substr(start, tab - start);
    start = tab + 1;
  }
  fields[3] = text.substr(start);
  // An escaped line never holds a raw TAB, so one here means the record is malformed.
  if (fields[3].find(CaptureFieldSeparator) != std::string_view::npos) return "more than four fields separated by TABs";
  if (!ParseCaptureTime(fields[0], record.Time)) return "the time is not YYYY-MM-DD HH:MM:SS.mmm";
  if (!ParseEntry(fields[1], record.Origin.Entry)) return "the entry number is not 0 to 255";
  // An empty link is refused, but an empty line is accepted.
  if (fields[2].empty()) return "the link is empty";
  record.Origin.Name.clear();
  if (!AppendUnescaped(record.Origin.Name, fields[2])) return "the link holds a bad escape";
  record.Line.clear();
  if (!AppendUnescaped(record.Line, fields[3])) return "the line holds a bad escape";
  // nullptr means success; on failure, record may already hold the fields parsed before the bad
  // one.
  return nullptr;
}

}  // namespace traffic
