#include "discover/core/XmlTags.h"

#include <algorithm>
#include <cstring>

#include "toolkit/Text.h"
#include "toolkit/Tokenizer.h"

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
std::string TrimBlanks(const std::string& text) { return toolkit::Trim(text, " "); }

}  // namespace

void AddTagItem(bool isTag, const std::string& text, TagList& list) {
  const std::string trimmed = TrimBlanks(text);
  if (trimmed.empty()) return;
  if (trimmed.compare(0, sizeof(XmlDeclPrefix) - 1, XmlDeclPrefix) == 0) return;
  list.push_back(TagItem{isTag, text});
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
    const char ch = text[p];
    if (!IsKeptByte(static_cast<unsigned char>(ch))) {
      ++p;
      continue;
    }
    if (inTag) {
      if (ch == '>') {
        AddTagItem(true, TrimBlanks(buffer), list);
        buffer.clear();
        inTag = false;
      } else {
        buffer += ch;
      }
      ++p;
      continue;
    }
    if (ch != '<') {
      buffer += ch;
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

SplitTagResult SplitTag(const std::string& tagText) {
  SplitTagResult tag;
  std::size_t p = 0;
  while (p < tagText.size() && !IsTagBlank(tagText[p])) tag.Name += tagText[p++];
  if (p == tagText.size()) return tag;
  const toolkit::Tokenizer pieces(tagText.substr(p + 1), ' ');
  for (int i = 1; i <= pieces.Count(); ++i) {
    const std::string piece = TrimBlanks(pieces.Token(i));
    const std::size_t eq = piece.find('=');
    // '=' must follow at least one character of a name.
    if (!piece.empty() && eq != std::string::npos && eq >= 1) tag.Attributes.push_back(piece);
  }
  return tag;
}

}  // namespace discover
