#include "discover/core/XmlParser.h"

#include <string_view>
#include <utility>
#include <vector>

#include "discover/core/XmlTags.h"

namespace discover {

XmlParser::XmlParser() : root_(std::make_unique<XmlElement>()) {}

XmlParser::~XmlParser() { Clear(); }

void XmlParser::Clear() { root_->ClearChildren(); }

bool XmlParser::Parse(const std::string& text) noexcept {
  try {
    if (Build(text)) return true;
  } catch (...) {
    // Out of memory on a hostile text: report it as a failed parse.
  }
  try {
    Clear();
  } catch (...) {
  }
  return false;
}

// Reads the first top-level element and its content. The open elements form
// an explicit stack instead of recursion.
bool XmlParser::Build(const std::string& text) {
  if (text.empty()) return false;
  Clear();
  TagList items = SplitTags(text);
  std::size_t pos = 0;
  while (pos < items.size() && !items[pos].IsTag) ++pos;
  if (pos == items.size()) return true;

  std::vector<XmlElement*> open{root_.get()};
  while (pos < items.size()) {
    XmlElement* element = open.back();
    TagItem& item = items[pos++];
    if (!item.IsTag) {
      element->Text = std::move(item.Text);
      continue;
    }
    // Only a tag closes an element: a text that reads "/name" stays text.
    if (item.Text.size() == element->Name.size() + 1 && item.Text[0] == '/' &&
        item.Text.compare(1, std::string::npos, element->Name) == 0) {
      open.pop_back();
      // The first top-level element is the whole document.
      if (open.size() <= 1) return true;
      continue;
    }
    std::string_view tagText = item.Text;
    const bool selfClosing = !tagText.empty() && tagText.back() == '/';
    if (selfClosing) tagText.remove_suffix(1);
    XmlElement* child = element->AddChild(tagText);
    if (!selfClosing) {
      open.push_back(child);
    } else if (element == root_.get()) {
      return true;
    }
  }
  return false;
}

}  // namespace discover
