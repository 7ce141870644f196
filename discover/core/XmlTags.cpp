#include "discover/core/XmlTags.h"

#include <algorithm>

namespace discover {

namespace {

constexpr char CDataOpen[] = "<![CDATA[";
constexpr std::size_t CDataOpenLen = sizeof(CDataOpen) - 1;
constexpr char CDataClose[] = "]]>";
constexpr std::size_t CDataCloseLen = sizeof(CDataClose) - 1;
// An opening marker without its end: "<!" is skipped, the rest read as text.
constexpr std::size_t UnclosedCDataSkip = 2;
constexpr char XmlDeclPrefix[] = "?xml";

bool IsKeptByte(unsigned char c) { return c >= 0x20 && c <= 0x7F; }

char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool StartsWithNoCase(const std::string& text, std::size_t pos, const char* prefix, std::size_t len) {
  if (text.size() - pos < len) return false;
  for (std::size_t i = 0; i < len; ++i) {
    if (LowerAscii(text[pos + i]) != LowerAscii(prefix[i])) return false;
  }
  return true;
}

bool IsTagBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Tags and items are trimmed of blanks only; a TAB stays.
std::string_view TrimBlanks(std::string_view text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// End of the run of kept bytes from p that holds no stop byte.
std::size_t RunEnd(const std::string& text, std::size_t p, char stop) {
  while (p < text.size() && text[p] != stop && IsKeptByte(static_cast<unsigned char>(text[p]))) ++p;
  return p;
}

}  // namespace

void AddTagItem(bool isTag, std::string_view text, TagList& list) {
  const std::string_view trimmed = TrimBlanks(text);
  if (trimmed.empty() || trimmed.starts_with(XmlDeclPrefix)) return;
  list.push_back(TagItem{isTag, std::string(text)});
}

TagList SplitTags(const std::string& text) {
  TagList list;
  std::string buffer;
  bool inTag = false;
  // Once no "]]>" follows some position, none follows any later one: this
  // keeps a text full of unclosed CDATA markers linear.
  std::size_t noCDataCloseFrom = std::string::npos;
  std::size_t p = 0;
  while (p < text.size()) {
    // Whole runs of plain bytes at a time: a byte-by-byte append dominated the reading.
    const std::size_t runEnd = RunEnd(text, p, inTag ? '>' : '<');
    buffer.append(text, p, runEnd - p);
    p = runEnd;
    if (p == text.size()) break;
    const char ch = text[p];
    if (!IsKeptByte(static_cast<unsigned char>(ch))) {
      ++p;
      continue;
    }
    if (inTag) {  // ch is '>'
      AddTagItem(true, TrimBlanks(buffer), list);
      buffer.clear();
      inTag = false;
      ++p;
      continue;
    }
    if (StartsWithNoCase(text, p, CDataOpen, CDataOpenLen)) {
      const std::size_t start = p + CDataOpenLen;
      const std::size_t end = start >= noCDataCloseFrom ? std::string::npos : text.find(CDataClose, start);
      if (end == std::string::npos) {
        noCDataCloseFrom = std::min(noCDataCloseFrom, start);
        p += UnclosedCDataSkip;
      } else {
        buffer.append(text, start, end - start);
        p = end + CDataCloseLen;
      }
      continue;
    }
    AddTagItem(false, buffer, list);
    buffer.clear();
    inTag = true;
    ++p;
  }
  return list;
}

SplitTagResult SplitTag(std::string_view tagText) {
  SplitTagResult tag;
  std::size_t p = 0;
  while (p < tagText.size() && !IsTagBlank(tagText[p])) ++p;
  tag.Name.assign(tagText.substr(0, p));
  if (p == tagText.size()) return tag;
  // The pieces between single blanks; a piece never holds a blank, so it needs no trim.
  for (std::size_t start = p + 1; start <= tagText.size();) {
    const std::size_t blank = std::min(tagText.find(' ', start), tagText.size());
    const std::string_view piece = tagText.substr(start, blank - start);
    // '=' must follow at least one character of a name.
    const std::size_t eq = piece.find('=');
    if (eq != std::string_view::npos && eq >= 1) tag.Attributes.emplace_back(piece);
    start = blank + 1;
  }
  return tag;
}

}  // namespace discover
