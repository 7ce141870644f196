// Any text through the XML reader: no crash, no hang, no leak, and the tree
// holds only what the reader lets through: tag text never holds control bytes, bytes
// from 0x80 up or '>', and element text holds them only from a CDATA section.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "discover/core/XmlParser.h"

using discover::XmlElement;
using discover::XmlParser;

namespace {

bool PlainText(const std::string& s) {
  for (unsigned char c : s)
    if (c < 0x20 || c > 0x7F) return false;
  return true;
}

bool PlainTagText(const std::string& s) { return PlainText(s) && s.find('>') == std::string::npos; }

// True when text holds "<![CDATA[" in any letter case.
bool HasCDataMarker(std::string_view text) {
  constexpr std::string_view marker = "<![cdata[";
  for (std::size_t at = text.find("<!["); at != std::string_view::npos; at = text.find("<![", at + 1)) {
    std::size_t i = 0;
    while (i < marker.size() && at + i < text.size() &&
           (text[at + i] | (text[at + i] >= 'A' && text[at + i] <= 'Z' ? 0x20 : 0)) == marker[i])
      ++i;
    if (i == marker.size()) return true;
  }
  return false;
}

// Names and attribute lines come from tags, which never hold control bytes,
// bytes from 0x80 up or '>'. Walked without recursion, like the tree itself.
void CheckTree(const XmlElement& root, bool textMayHoldAnyByte) {
  std::vector<const XmlElement*> pending{&root};
  while (!pending.empty()) {
    const XmlElement* element = pending.back();
    pending.pop_back();
    if (!PlainTagText(element->Name)) __builtin_trap();
    if (!textMayHoldAnyByte && !PlainText(element->Text)) __builtin_trap();
    for (const auto& a : element->Attributes)
      if (!PlainTagText(a) || a.find('=') == std::string::npos || a[0] == '=') __builtin_trap();
    for (const auto& c : element->Children) pending.push_back(c.get());
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static XmlParser parser;  // reused like the pass reuses its reader
  const std::string text(reinterpret_cast<const char*>(data), size);
  const bool ok = parser.Parse(text);
  if (!ok && parser.DocumentElement()) __builtin_trap();
  if (parser.Root().ChildCount() > 1) __builtin_trap();  // only the first top-level element
  CheckTree(parser.Root(), HasCDataMarker(text));
  return 0;
}
