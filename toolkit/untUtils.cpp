/*
 * Shared helpers for paths around the running program's file, found through /proc/self/exe, small
 * choice and range tests, NUL-bounded and fixed-width fields, checked 32-bit integer parsing, and
 * ASCII case folding and comparison. GetVersionItem joins several of them. It trims the name,
 * falls back to ProgramPath, and reads the version section with ReadElfSection under a size cap.
 * It then scans the section with FindVersionValue for the key that VersionItems gives for the
 * index.
 */
#include "untUtils.h"

#include <unistd.h>

#include <climits>
#include <cstring>

#include "untElf.h"
#include "untVersion.h"

// Position gives the item number GetVersionItem takes: 0 is CompanyName and 10 is Author; the Key
// is matched exactly, case included.
const TVersionItemMap VersionItems[VersionItemCount] = {
    {"CompanyName", "Company Name"},
    {"FileDescription", "Description"},
    {"FileVersion", "File Version"},
    {"InternalName", "Internal Name"},
    {"LegalCopyright", "Copyright"},
    {"LegalTradeMarks", "TradeMarks"},
    {"OriginalFilename", "Original File Name"},
    {"ProductName", "Product Name"},
    {"ProductVersion", "Product Version"},
    {"Comments", "Comments"},
    {"Author", "Author"},
};

std::string AddBackslash(const std::string& path) {
  // At most one separator is added, and "" becomes "/".
  if (!path.empty() && path.back() == PathDelim) return path;
  return path + PathDelim;
}

std::string ProgramPath() {
  // The link target can be longer than any fixed buffer: grow until it fits.
  std::string buf(256, '\0');
  for (;;) {
    // readlink writes no terminating NUL and returns at most buf.size() bytes, so a result that
    // fills the buffer may have been cut.
    ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size());
    // On failure this returns "", and GetVersionItem then treats the program as having no version
    // strings.
    if (n < 0) return {};
    if (static_cast<std::size_t>(n) < buf.size()) {
      buf.resize(static_cast<std::size_t>(n));
      return buf;
    }
    // Worked: a 300-byte path fills the 256-byte buffer, the buffer grows to 512, and the second
    // read returns 300, which is kept.
    buf.resize(buf.size() * 2);
  }
}

std::string ProgramDir(bool withBackslash) {
  const std::string path = ProgramPath();
  const std::size_t slash = path.rfind(PathDelim);
  // The trailing separator is kept here: "/opt/t/traffic" gives "/opt/t/".
  std::string dir = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  if (withBackslash) return AddBackslash(dir);
  // Without withBackslash the trailing separator is dropped: "/opt/t".
  if (!dir.empty() && dir.back() == PathDelim) dir.pop_back();
  return dir;
}

std::string ChangeFileExt(const std::string& path, const std::string& ext) {
  const std::size_t slash = path.rfind(PathDelim);
  const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
  const std::size_t dot = path.rfind('.');
  // A dot before the name start belongs to a folder: "a.b/c" with ".x" gives "a.b/c.x", while
  // "a/c.txt" gives "a/c.x".
  if (dot == std::string::npos || dot < nameStart) return path + ext;
  return path.substr(0, dot) + ext;
}

std::string ChooseStr(bool condition, const std::string& a, const std::string& b) { return condition ? a : b; }

int ChooseInt(bool condition, int a, int b) { return condition ? a : b; }

bool IsBetween(int value, int low, int high, bool inclusive) {
  // Worked: 5 with bounds 1 and 5 is true when inclusive and false when not.
  if (inclusive) return low <= value && value <= high;
  return low < value && value < high;
}

void TrimAtNul(std::string& s) {
  const std::size_t nul = s.find('\0');
  if (nul != std::string::npos) s.resize(nul);
}

std::string FieldText(const char* field, std::size_t width) {
  // The search is bounded by width, so the field needs no NUL when it is full.
  const void* nul = std::memchr(field, '\0', width);
  const std::size_t len = nul ? static_cast<std::size_t>(static_cast<const char*>(nul) - field) : width;
  return std::string(field, len);
}

void SetField(char* field, std::size_t width, const std::string& text) {
  const std::size_t len = text.size() < width ? text.size() : width;
  std::memcpy(field, text.data(), len);
  // Zero the rest too, so that a record holds no stale bytes of an earlier text.
  if (len < width) std::memset(field + len, 0, width - len);
}

bool TryStrToInt(const std::string& text, int32_t& value) {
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
    // Worked: "2147483648" reaches acc = -2147483648 and passes this loop, but the sign test below
    // refuses it; "-2147483648" yields INT32_MIN.
    acc = acc * 10 - (c - '0');
    if (acc < INT32_MIN) return false;
  }
  if (!negative && -acc > INT32_MAX) return false;
  value = static_cast<int32_t>(negative ? acc : -acc);
  return true;
}

int32_t StrToIntDef(const std::string& text, int32_t def) {
  int32_t v = 0;
  return TryStrToInt(text, v) ? v : def;
}

namespace {

unsigned char UpperByte(unsigned char c) { return (c >= 'a' && c <= 'z') ? static_cast<unsigned char>(c - 'a' + 'A') : c; }

}  // namespace

std::string UpperAscii(std::string s) {
  for (char& c : s) c = static_cast<char>(UpperByte(static_cast<unsigned char>(c)));
  return s;
}

int CompareTextAscii(const std::string& a, const std::string& b) {
  const std::size_t n = a.size() < b.size() ? a.size() : b.size();
  for (std::size_t i = 0; i < n; ++i) {
    const int ca = UpperByte(static_cast<unsigned char>(a[i]));
    const int cb = UpperByte(static_cast<unsigned char>(b[i]));
    // Worked: "abc" against "ABD" gives 'C' - 'D' = -1.
    if (ca != cb) return ca - cb;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

namespace {

// sizeof counts the terminating NUL (7 bytes), so the search matches the marker only when it is
// followed by a NUL, as SNT_VERSION_INFO writes it.
constexpr char VersionMarker[] = "SNTVER";        // followed by its NUL
constexpr std::size_t MaxVersionSection = 64 * 1024;  // far above any real set of strings

std::string TrimBlanks(const std::string& s) {
  const std::size_t first = s.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

// Value of key in a run of key NUL value NUL pairs following the marker; the run ends
// at an empty key, at the end of the section, or at a string left without its NUL.
std::string FindVersionValue(const std::string& section, const std::string& key) {
  const std::size_t marker = section.find(std::string(VersionMarker, sizeof VersionMarker));
  if (marker == std::string::npos) return {};
  std::size_t at = marker + sizeof VersionMarker;
  while (at < section.size()) {
    const std::size_t keyEnd = section.find('\0', at);
    // The string literal's own terminator follows the last pair's NUL, which reads as an empty key
    // and ends the scan there.
    if (keyEnd == std::string::npos || keyEnd == at) return {};
    const std::size_t valueEnd = section.find('\0', keyEnd + 1);
    if (valueEnd == std::string::npos) return {};
    // compare also checks length, so the key "Company" does not match "CompanyName".
    if (section.compare(at, keyEnd - at, key) == 0) return section.substr(keyEnd + 1, valueEnd - keyEnd - 1);
    at = valueEnd + 1;
  }
  return {};
}

}  // namespace

std::string GetVersionItem(int item, const std::string& fileName) {
  if (item < 0 || item >= VersionItemCount) return {};
  std::string file = TrimBlanks(fileName);
  if (file.empty()) file = ProgramPath();
  if (file.empty()) return {};
  std::string section;
  if (!ReadElfSection(file, SNT_VERSION_SECTION, MaxVersionSection, section)) return {};
  return FindVersionValue(section, VersionItems[item].Key);
}
