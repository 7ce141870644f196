// Any text through the XML reader: no crash, no hang, no leak, and the tree
// holds only what the reader lets through.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "discover/core/XmlParser.h"

using discover::XmlElement;
using discover::XmlParser;

namespace {

bool PlainTagText(const std::string& s) {
  for (unsigned char c : s)
    if (c < 0x20 || c > 0x7F || c == '>') return false;
  return true;
}

// Names and attribute lines come from tags, which never hold control bytes,
// bytes from 0x80 up or '>'. Walked without recursion, like the tree itself.
void CheckTree(const XmlElement& root) {
  std::vector<const XmlElement*> pending{&root};
  while (!pending.empty()) {
    const XmlElement* element = pending.back();
    pending.pop_back();
    if (!PlainTagText(element->Name)) __builtin_trap();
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
  CheckTree(parser.Root());
  return 0;
}
